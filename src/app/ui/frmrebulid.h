#pragma once

#include "data/maintenance.h"

#include <QDialog>

class QCheckBox;

namespace quor {

struct Session;

// "系统重建": clears the months and wage records.
class TfrmReBulid final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmReBulid(Session &session, QWidget *parent = nullptr);

    MaintenanceOutcome outcome() const { return m_outcome; }

public Q_SLOTS:
    void rebuild(); // "系统重建"

private:
    Session &m_session;
    QCheckBox *m_chkBusiness;
    MaintenanceOutcome m_outcome = MaintenanceOutcome::Stay;
};

// "数据清除": the password, then the dialog. EndProgram once the data was cleared.
MaintenanceOutcome ShowReBulid(Session &session, QWidget *parent);

} // namespace quor
