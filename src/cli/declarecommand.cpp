/*
 * Runs the declare sub-command. It takes --month and --out, opens a session, resolves the month's
 * stored key and refuses a month awaiting recomputation unless staleness is allowed. It then
 * writes the declaration workbook. Employees without an ID number are listed on err, but the
 * status stays 0 once the file is written.
 */
#include "declarecommand.h"

#include "clisession.h"
#include "consolemessages.h"
#include "monthlist.h"

#include "data/monthops.h"
#include "exchange/declarationexport.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

int runDeclare(const CommandContext &context, const QStringList &arguments)
{
    QString month;
    QString out;
    QStringList args = arguments;
    const bool allowStale = takeAllowStale(args);
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option != "--month"_L1 && option != "--out"_L1) {
            context.err << "quor-cli declare: unknown argument " << option << '\n';
            return ExitUsage;
        }
        if (args.isEmpty()) {
            context.err << "quor-cli declare: " << option << " needs a value\n";
            return ExitUsage;
        }
        (option == "--month"_L1 ? month : out) = args.takeFirst();
    }
    // Only an .xlsx target is accepted, letter case aside; a missing --out fails the same test.
    if (month.isEmpty() || !out.endsWith(".xlsx"_L1, Qt::CaseInsensitive)) {
        context.err << "quor-cli declare: --month and --out FILE.xlsx are required\n";
        return ExitUsage;
    }

    ConsoleMessages messages(context.err);
    const std::unique_ptr<Session> session = openSession(context, messages);
    if (!session)
        return 1;
    const Lookup key = storedMonthKey(session->dm, month);
    if (!key.found()) {
        // A failed lookup reports the database's error text; a month that simply does not exist is
        // reported by the name given.
        context.err << (key.failed() ? key.failureText() : u"no month "_s + month) << '\n';
        return 1;
    }
    // The figures of a month awaiting recomputation are not what is withheld.
    if (refuseStaleMonth(context, *session, key.value, allowStale))
        return 1;
    const DeclarationExport result = exportDeclaration(session->dm, key.value, out);
    if (!result.written) {
        context.err << "quor-cli declare: cannot write " << out << ": " << result.error << '\n';
        return 1;
    }
    if (!result.withoutId.isEmpty()) {
        context.err << "以下 " << result.withoutId.size() << " 名职员没有证件号码，申报表中证件号码为空：\n";
        for (const QString &employee : result.withoutId)
            context.err << "  " << employee << '\n';
    }
    context.out << out << '\n' << result.employees << " employees, " << result.bonuses << " annual bonuses\n";
    return 0;
}

} // namespace quor::cli
