/*
 * Creates the statistics and parameter actions and wires them. Statistics opens the modal
 * statistics window. Parameters runs the parameter dialog and then emits parametersChanged,
 * whether or not anything was saved.
 */
#include "statscommands.h"

#include "frmgztj.h"
#include "frmparaset.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

StatsCommands::StatsCommands(Session &session, WageListSource list, QWidget *parent)
    : CommandSet(session, std::move(list), parent)
    , m_statistics(newCommand(this, u"tbStatistics"_s, u"工资统计"_s, QStyle::SP_FileDialogContentsView))
    , m_parameters(newCommand(this, u"N26"_s, u"基本参数设置"_s))
{
    // session() is qualified with this because the lambda captures only this.
    runs(m_statistics, this, [this] { showStatistics(this->session(), parentWidget()); });
    runs(m_parameters, this, &StatsCommands::openParameters);
}

void StatsCommands::openParameters()
{
    ShowParaSet(session(), parentWidget());
    // Saved or not, the window reads the parameters again.
    Q_EMIT parametersChanged();
}

} // namespace quor
