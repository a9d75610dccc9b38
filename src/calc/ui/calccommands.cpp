/*
 * Builds the four main-window actions for wage item set-up, tax rules, special deductions and
 * recomputing the listed month, and ties each to a private handler. Each handler opens its dialog
 * through the shared session. Where stored figures may now be stale, it offers to recalculate the
 * affected months. It then emits a signal so the window reloads titles, parameters or records.
 */
#include "calccommands.h"

#include "frmgsbaseset.h"
#include "frmgzbaseset.h"
#include "frmzxkcset.h"
#include "monthrecompute.h"
#include "recalcoffer.h"
#include "yearrecalc.h"

#include "calc/cumulativetax.h"
#include "calc/itemsetchange.h"
#include "calc/taxrules.h"
#include "calc/wagecalc.h"

#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/programstate.h"
#include "data/session.h"
#include "data/wageitems.h"

#include <QDate>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

CalcCommands::CalcCommands(Session &session, WageListSource list, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
    , m_itemSetUp(newCommand(this, u"ToolButton21"_s, u"工资项目参数设置"_s, QStyle::SP_FileDialogListView))
    , m_taxRules(newCommand(this, u"mnuGSRule"_s, u"个人所得税规则"_s))
    , m_specialDeductions(newCommand(this, u"mnuZXKC"_s, u"专项附加扣除"_s))
    , m_recomputeMonth(newCommand(this, u"mnuRecalcMonth"_s, u"重新计算本月工资"_s))
{
    // Each action's trigger runs the handler on this object, so the handlers always read the
    // list's current month when they fire.
    runs(m_itemSetUp, this, &CalcCommands::openItemSetUp);
    runs(m_taxRules, this, &CalcCommands::openTaxRules);
    runs(m_specialDeductions, this, &CalcCommands::openSpecialDeductions);
    runs(m_recomputeMonth, this, &CalcCommands::recomputeListedMonth);
}

void CalcCommands::recomputeListedMonth()
{
    // The recomputed signal is sent only when recomputeMonthCommand returns true.
    if (recomputeMonthCommand(session(), list().month, parentWidget()))
        Q_EMIT recordsRecomputed();
}

void CalcCommands::openSpecialDeductions()
{
    const std::optional<YearMonth> ym = parseYearMonth(list().month);
    // A month that does not parse, such as an empty one, falls back to the current calendar year.
    const int year = ym ? ym->year : QDate::currentDate().year();
    if (!ShowZXKCSet(session(), year, parentWidget()))
        return;
    // The parameters are reloaded before the recalculation offer, and only when ShowZXKCSet
    // returned true.
    Q_EMIT taxRulesChanged();
    // The stored tax of the year's months was computed with the old deductions.
    offerYearRecalcForDeductions(session(), year);
    Q_EMIT recordsRecomputed(); // recomputed, or the list's title tells of the mark
}

void CalcCommands::openItemSetUp()
{
    const QString month = list().month;
    // On a month that refuseClosedMonth turns down, the dialog never opens and itemsChanged is not
    // emitted.
    if (refuseClosedMonth(session().dm, session().messages, month))
        return;
    // An empty listed month edits the base item set under baseMonthKey().
    const QString key = month.isEmpty() ? baseMonthKey() : month;
    bool changed = false;
    ShowGZBaseSet(session(), key, parentWidget(), &changed);
    if (changed) {
        // The months offered are those using this item set, widened by withLaterCumulativeMonths.
        offerRecalc(session(), u"工资项目的名称、计算公式或启用状态改变了，已存的工资还是按原来的设置计算的。"_s,
                    withLaterCumulativeMonths(session(), monthsUsingItemSet(session().dm, key)));
    }
    // Emitted whether or not anything changed or was saved.
    Q_EMIT itemsChanged();
}

void CalcCommands::openTaxRules()
{
    // Snapshots taken around the dialog show which of the tables, or the threshold, actually
    // changed.
    const TaxRulesSnapshot before = takeTaxRulesSnapshot(session().dm);
    ShowGSBaseSet(session(), parentWidget());
    loadParameters(session().dm, session().state); // the threshold a recomputation uses
    Q_EMIT taxRulesChanged();
    const TaxRulesSnapshot after = takeTaxRulesSnapshot(session().dm);
    QStringList months;
    // Each changed part selects only the months whose items compute its formula. For example,
    // editing just the bonus table offers only the months computing bonusTaxFormula().
    if (after.monthly != before.monthly || after.threshold != before.threshold)
        months += monthsComputing(session().dm, WageCalculation::taxFormula());
    if (after.annual != before.annual)
        months += monthsComputing(session().dm, cumulativeTaxFormula());
    if (after.bonus != before.bonus)
        months += monthsComputing(session().dm, bonusTaxFormula());
    std::sort(months.begin(), months.end());
    // With no affected month there is no offer and no recordsRecomputed signal.
    if (months.isEmpty())
        return;
    offerRecalc(session(), u"个人所得税规则（税率表或不纳税上限）改变了，已存的个人所得税还是按原来的规则计算的。"_s,
                months);
    Q_EMIT recordsRecomputed(); // recomputed, or the list's title tells of the mark
}

} // namespace quor
