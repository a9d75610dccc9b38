#include "calccommands.h"

#include "frmgsbaseset.h"
#include "frmgzbaseset.h"
#include "frmzxkcset.h"
#include "yearrecalc.h"

#include "calc/cumulativetax.h"

#include "data/monthclose.h"
#include "data/session.h"
#include "data/wageitems.h"

#include <QDate>

using namespace Qt::Literals::StringLiterals;

namespace quor {

CalcCommands::CalcCommands(Session &session, WageListSource list, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
    , m_itemSetUp(newCommand(this, u"ToolButton21"_s, u"工资项目参数设置"_s, QStyle::SP_FileDialogListView))
    , m_taxRules(newCommand(this, u"mnuGSRule"_s, u"个人所得税规则"_s))
    , m_specialDeductions(newCommand(this, u"mnuZXKC"_s, u"专项附加扣除"_s))
{
    runs(m_itemSetUp, this, &CalcCommands::openItemSetUp);
    runs(m_taxRules, this, &CalcCommands::openTaxRules);
    runs(m_specialDeductions, this, &CalcCommands::openSpecialDeductions);
}

void CalcCommands::openSpecialDeductions()
{
    const std::optional<YearMonth> ym = parseYearMonth(list().month);
    const int year = ym ? ym->year : QDate::currentDate().year();
    if (!ShowZXKCSet(session(), year, parentWidget()))
        return;
    Q_EMIT taxRulesChanged();
    // The stored tax of the year's months was computed with the old deductions.
    if (offerYearRecalcForDeductions(session(), year))
        Q_EMIT recordsRecomputed();
}

void CalcCommands::openItemSetUp()
{
    const QString month = list().month;
    if (refuseClosedMonth(session().dm, session().messages, month))
        return;
    ShowGZBaseSet(session(), month.isEmpty() ? baseMonthKey() : month, parentWidget());
    Q_EMIT itemsChanged();
}

void CalcCommands::openTaxRules()
{
    ShowGSBaseSet(session(), parentWidget());
    Q_EMIT taxRulesChanged();
}

} // namespace quor
