#include "printbills.h"

#include "printrunner.h"

#include "data/monthstale.h"
#include "data/session.h"
#include "print/printinput.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

bool printWageBills(Session &session, const WageListView &list, BillKind kind, PrintRows rows,
                    QWidget *parent)
{
    if (!proceedWithStaleMonth(session.dm, session.messages, list.month))
        return false;
    const std::optional<PrintMonth> month = loadPrintMonth(session.dm, session.state, list);
    if (!month) {
        session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return false;
    }
    const std::unique_ptr<PrintJob> job = newBillJob(kind, session.folder);
    if (!job->prepare(*month, rows)) {
        session.messages.showMessage(job->errorString(), MessageIcon::Error);
        return false;
    }
    return runReport(*job, session.messages, parent);
}

} // namespace quor
