#pragma once

#include "data/ui/commandset.h"

namespace quor {


// The statistics and system parameter commands of the main window.
class StatsCommands final : public CommandSet
{
    Q_OBJECT

public:
    StatsCommands(Session &session, WageListSource list, QWidget *parent);

    // "工资统计" (tbStatistics).
    QAction *statistics() const { return m_statistics; }
    // "基本参数设置" (N26) of the menu "系统参数设置".
    QAction *parameters() const { return m_parameters; }

Q_SIGNALS:
    // The parameters were saved: the window reloads them and the record list.
    void parametersChanged();

private:
    void openParameters();

    QAction *m_statistics;
    QAction *m_parameters;
};

} // namespace quor
