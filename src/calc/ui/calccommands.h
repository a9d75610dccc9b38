#pragma once

#include "data/ui/commandset.h"

namespace quor {


// The wage item and tax rule commands of the main window.
class CalcCommands final : public CommandSet
{
    Q_OBJECT

public:
    CalcCommands(Session &session, WageListSource list, QWidget *parent);

    // "工资项目参数设置" (ToolButton21): the item set of the listed month, of
    // the base set when there is no month.
    QAction *itemSetUp() const { return m_itemSetUp; }
    // "个人所得税规则" (mnuGSRule) of the menu "系统参数设置".
    QAction *taxRules() const { return m_taxRules; }
    // "专项附加扣除" beside it: the deductions of the listed month's year.
    QAction *specialDeductions() const { return m_specialDeductions; }
    // "重新计算本月工资": every record of the listed month as the record editor computes it.
    QAction *recomputeMonth() const { return m_recomputeMonth; }

Q_SIGNALS:
    // The item dialog closed: the window reloads the titles and records.
    void itemsChanged();
    // The tax rule dialog closed: the window reloads the parameters.
    void taxRulesChanged();
    // Stored records were recomputed: the window reloads the records.
    void recordsRecomputed();

private:
    void openItemSetUp();
    void openTaxRules();
    void openSpecialDeductions();
    void recomputeListedMonth();

    QAction *m_itemSetUp;
    QAction *m_taxRules;
    QAction *m_specialDeductions;
    QAction *m_recomputeMonth;
};

} // namespace quor
