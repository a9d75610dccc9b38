#include "calccommands.h"

#include "frmgsbaseset.h"
#include "frmgzbaseset.h"

#include "data/wageitems.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

CalcCommands::CalcCommands(Session &session, WageListSource list, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
    , m_itemSetUp(newCommand(this, u"ToolButton21"_s, u"工资项目参数设置"_s, QStyle::SP_FileDialogListView))
    , m_taxRules(newCommand(this, u"mnuGSRule"_s, u"个人所得税规则"_s))
{
    runs(m_itemSetUp, this, &CalcCommands::openItemSetUp);
    runs(m_taxRules, this, &CalcCommands::openTaxRules);
}

void CalcCommands::openItemSetUp()
{
    const QString month = list().month;
    ShowGZBaseSet(session(), month.isEmpty() ? baseMonthKey() : month, parentWidget());
    Q_EMIT itemsChanged();
}

void CalcCommands::openTaxRules()
{
    ShowGSBaseSet(session(), parentWidget());
    Q_EMIT taxRulesChanged();
}

} // namespace quor
