/*
 * Dispatches quor-cli. One table of sub-commands supplies the help text, the lookup of the command
 * name and whether a command lays out text with fonts. run separates the global options (--folder,
 * --help) from the command name and the command's own words, and resolves the program folder. It
 * then rolls back an interrupted restore and calls the command's run function, adding the usage
 * text after ExitUsage. paints answers from the same arguments whether the named command needs
 * fonts.
 */
#include "cli.h"

#include "backupcommand.h"
#include "calccommand.h"
#include "closecommand.h"
#include "declarecommand.h"
#include "democommand.h"
#include "exportcommand.h"
#include "importcommand.h"
#include "mailcommand.h"
#include "poscommand.h"
#include "printcommand.h"
#include "restorecommand.h"
#include "command.h"
#include "recalccommand.h"
#include "slipscommand.h"
#include "statscommand.h"

#include "common/folderchoice.h"
#include "data/backup.h"

#include <algorithm>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

// A new sub-command is one more row here and a file of its own.
const Command commands[] = {
    {"calc"_L1, "FORMULA"_L1, "evaluate one formula and print its value"_L1, runCalc},
    {"demo"_L1, "[--month KEY] [--employees N] [--seed N]"_L1,
     "add a month (default: this month) with a sample company of 48 employees"_L1, runDemo},
    {"recalc"_L1, "--month KEY [--through-year]"_L1,
     "recompute every record of a month (and the later months of its year) as the record editor does and print "
     "the totals"_L1,
     runRecalc},
    {"close"_L1, "--month KEY"_L1,
     "close a month: its records can no longer be added, changed, deleted, imported or recomputed"_L1, runClose},
    {"reopen"_L1, "--month KEY"_L1,
     "reopen a closed month (with a login password set, the password is read from standard input)"_L1, runReopen},
    {"pos"_L1, "--month KEY [--selected-ids ID...] [--pdf FILE [--roll MM]] [--allow-stale]"_L1,
     "write tmp.Txt with the receipt-printer slips of a month; print it on a roll (58 mm) into a PDF file"_L1, runPos,
     true},
    {"print"_L1, "--what list|sheets|slips --month KEY [--selected-ids ID...] --pdf FILE [--allow-missing-items] "
     "[--allow-stale]"_L1,
     "print a month's detail list, wage sheets or wage slips (all, or the records of the IDs) into a PDF file"_L1,
     runPrint, true},
    {"slips"_L1, "--month KEY --out DIR [--format pdf|xls] [--allow-missing-items] [--allow-stale]"_L1,
     "write the electronic wage slip (workbook or PDF) of every employee of a month"_L1, runSlips, true},
    {"mail"_L1, "--month KEY --dir DIR [--format pdf|xls] [--all] [--allow-stale]"_L1,
     "mail every employee of a month his or her slip from DIR with the settings of comm.ini; "
     "without --all only the unsent, failed and changed ones"_L1,
     runMail},
    {"export"_L1, "--month KEY --out FILE.xls|.xlsx [--styled] [--allow-stale]"_L1,
     "write a month's record list as a workbook, as the window's Excel export does"_L1, runExport},
    {"import"_L1,
     "--month KEY --file F [--sheet NAME] [--on-duplicate skip|replace|add] [--allow-empty-formulas] [--dry-run]"_L1,
     "add the rows of a worksheet as new records of a month, columns mapped by their captions"_L1, runImport},
    {"declare"_L1, "--month KEY --out FILE.xlsx [--allow-stale]"_L1,
     "write the withholding declaration of a month for the tax bureau's client (wages and annual bonuses)"_L1,
     runDeclare},
    {"backup"_L1, "[--to FILE]"_L1, "write a backup archive of DB (default: Bak/yyyyMMdd.GZBK)"_L1, runBackup},
    {"restore"_L1, "--from FILE [--password PASSWORD] [--yes]"_L1,
     "check a backup archive, then put its files into DB (with a login password set, it is asked for on "
     "standard input unless given; on a database server, which it replaces for every clerk, only with --yes)"_L1,
     runRestore},
    {"stats"_L1, "--months A,B --page 1|2|3 [--depart T] [--name T] [--code T] [--csv | --excel FILE]"_L1,
     "print one page of the wage statistics over the months"_L1, runStats},
};

// Writes the global options, then one line per table row; the synopsis column is as wide as the
// longest row needs.
void writeUsage(QTextStream &stream)
{
    stream << "Usage: quor-cli [--folder DIR] COMMAND [ARGUMENTS]\n"
              "\n"
              "Options:\n"
              "  --folder DIR   the program folder (default: the folder of quor-cli;\n"
              "                 installed in a read-only folder: ~/.local/share/quor)\n"
              "  -h, --help     show this help\n"
              "\n"
              "Commands:\n";
    // The width is the longest "name arguments" plus two blanks, and at least 15, so every summary
    // starts in the same column.
    qsizetype width = 15; // the column of the option texts
    for (const Command &c : commands)
        width = std::max(width, c.name.size() + 1 + c.arguments.size() + 2);
    for (const Command &c : commands) {
        const QString synopsis = c.name + u' ' + c.arguments;
        stream << "  " << synopsis.leftJustified(width) << c.summary << '\n';
    }
}

// Prefixes the reason with "quor-cli: ", adds the full usage and returns ExitUsage, so a caller
// can return its result directly.
int usageError(QTextStream &err, const QString &why)
{
    err << "quor-cli: " << why << "\n\n";
    writeUsage(err);
    return ExitUsage;
}

bool isHelp(const QString &argument)
{
    return argument == "--help"_L1 || argument == "-h"_L1;
}

} // namespace

// Only "--folder" is treated as taking a following word, which is skipped. Any other word
// beginning with '-' is passed over, and the first remaining word decides. An unknown name, or no
// name at all, gives false.
bool paints(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == "--folder"_L1) {
            ++i;
            continue;
        }
        if (argument.startsWith(u'-'))
            continue;
        for (const Command &command : commands) {
            if (argument == command.name)
                return command.paints;
        }
        return false;
    }
    return false;
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    // The global options go before or after the command name, as with other
    // tools; after "--" every word belongs to the command.
    QStringList args;
    std::optional<QString> folder;
    std::optional<QString> name;
    bool help = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Before a name, "--" makes the next word the name even if it starts with '-'. After the
        // name, the command receives "--" and everything after it. A trailing "--" with no name
        // following leaves name unset.
        if (argument == "--"_L1) {
            if (name) {
                args += arguments.mid(i); // the command sees its "--"
            } else if (i + 1 < arguments.size()) {
                name = arguments.at(i + 1);
                args += arguments.mid(i + 2);
            }
            break;
        }
        // "--folder DIR" and "--folder=DIR" are both accepted, before or after the command name; a
        // second occurrence or an empty value is a usage error.
        if (argument == "--folder"_L1 || argument.startsWith("--folder="_L1)) {
            if (folder)
                return usageError(err, u"--folder given twice"_s);
            if (argument == "--folder"_L1 && i + 1 >= arguments.size())
                return usageError(err, u"--folder needs a folder"_s);
            folder = argument == "--folder"_L1 ? arguments.at(++i) : argument.mid(9);
            if (folder->isEmpty())
                return usageError(err, u"--folder needs a folder"_s);
        } else if (isHelp(argument)) {
            help = true;
        } else if (name) {
            args.append(argument);
        } else if (argument.startsWith(u'-')) {
            return usageError(err, u"unknown option "_s + argument);
        } else {
            name = argument;
        }
    }
    // Help without a name prints the full usage to out with status 0; with a name, only that
    // command's synopsis and summary are printed.
    if (!name && help) {
        writeUsage(out);
        return 0;
    }
    if (!name)
        return usageError(err, u"no command given"_s);

    for (const Command &command : commands) {
        if (*name != command.name)
            continue;
        if (help) {
            out << "Usage: quor-cli [--folder DIR] " << command.name << ' ' << command.arguments << '\n'
                << command.summary << '\n';
            return 0;
        }
        QString error;
        const std::optional<ProgramFolder> programFolder =
            chooseProgramFolder(FolderPlaces::ofRunningProgram(folder.value_or(QString())), &error);
        if (!programFolder) {
            err << error << '\n';
            return 1;
        }
        const CommandContext context{*programFolder, out, err};
        // A restore killed midway is rolled back before anything reads DB.
        const RestoreRecovery recovery = recoverInterruptedRestore(context.folder);
        if (recovery != RestoreRecovery::Nothing)
            err << restoreRecoveryMessage(recovery) << '\n';
        if (recovery == RestoreRecovery::Failed)
            return 1;
        const int status = command.run(context, args);
        // The usage text follows a blank line after the command's own reason on err.
        if (status == ExitUsage) {
            err << '\n';
            writeUsage(err);
        }
        return status;
    }
    // Reached only when no table row matches the name.
    return usageError(err, u"unknown command "_s + *name);
}

} // namespace quor::cli
