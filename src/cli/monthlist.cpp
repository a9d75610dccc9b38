#include "monthlist.h"

#include "data/structupdate.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

std::optional<MonthList> loadMonthList(const CommandContext &context, Messages &messages, const QString &month)
{
    MonthList list;
    list.session = std::make_unique<Session>(context.folder, messages);
    Session &session = *list.session;
    if (!session.dm.isOpen())
        return std::nullopt; // the data module has said why
    StructUpdate(session.dm);
    loadParameters(session.dm, session.state);
    const QString found =
        session.dm.GetDataBySQL(u"Select GZMonth from TGZMonth where GZMonth=? and GZMonth<>'BASE'"_s, {month});
    if (found.isEmpty()) {
        context.err << "no month " << month << '\n';
        return std::nullopt;
    }
    list.model = std::make_unique<RecordListModel>();
    list.model->setShowDecimals(session.state.showDecimals());
    if (!list.model->ReadyGrid(session.dm, found, session.state.printDays)
        || !list.model->load(session.dm, found, {})) {
        context.err << "读取数据库发生错误！\n";
        return std::nullopt;
    }
    return list;
}

} // namespace quor::cli
