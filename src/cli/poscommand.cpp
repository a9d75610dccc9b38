/*
 * Parses the pos command line, loads one month's list, writes the receipt-slip text file through
 * writePosSlips and, when --pdf is given, reads that file back and lays it out on a roll-width
 * page. Options may come in any order. --selected-ids collects IDs up to the next argument that
 * begins with "--". Every other argument must be --month, --pdf or --roll followed by a value. The
 * month is required, and IDs are turned into model rows before writing, so one unknown ID stops
 * the command before anything is written. Usage errors return ExitUsage and other failures return
 * 1.
 */
#include "poscommand.h"

#include "consolemessages.h"
#include "monthlist.h"

#include "print/pdftext.h"
#include "print/posslip.h"

#include "common/gbk.h"

#include <QFile>
#include <QPageLayout>
#include <QPagedPaintDevice>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

// The slips of tmp.Txt as the POS window prints them at its first size, on a
// roll of that width (2 mm margins) in a PDF file.
int printSlipFile(const CommandContext &context, const QString &pdf, int rollWidth)
{
    // The PDF is made from the file writePosSlips has just written, not from the model, so it
    // shows exactly the text that file holds.
    QFile file(context.folder.path(QString::fromUtf16(kPosSlipFile)));
    if (!file.open(QIODevice::ReadOnly)) {
        context.err << "quor-cli pos: cannot read " << file.fileName() << '\n';
        return 1;
    }
    // The file is read as GBK, and CRLF line ends become single newlines so printPosText gets no
    // stray carriage returns.
    const QString text = decodeGbk(file.readAll()).replace(u"\r\n"_s, u"\n"_s);
    const bool written = writePdfFile(pdf, u"POS工资条"_s, [&](QPagedPaintDevice &device, QString *) {
        // The page is rollWidth millimetres wide and 200 mm tall. With 2 mm on each side, a 58 mm
        // roll leaves 54 mm for the text.
        device.setPageLayout(QPageLayout(QPageSize(QSizeF(rollWidth, 200), QPageSize::Millimeter),
                                         QPageLayout::Portrait, QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter));
        return printPosText(&device, text, posSlipFont(9));
    });
    if (!written) {
        context.err << "quor-cli pos: cannot write " << pdf << '\n';
        return 1;
    }
    context.out << pdf << '\n';
    return 0;
}

} // namespace

int runPos(const CommandContext &context, const QStringList &arguments)
{
    QString month;
    QString pdf;
    // This is the width used when --roll is not given. --roll without --pdf is accepted but has no
    // effect, since only printSlipFile uses the width.
    int rollWidth = 58;
    std::optional<QList<int>> ids;
    QStringList args = arguments;
    // This runs on the copy of the arguments before the loop, so the flag it handles is dealt with
    // ahead of option parsing.
    const bool allowStale = takeAllowStale(args);
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == "--month"_L1) {
            if (args.isEmpty()) {
                context.err << "quor-cli pos: --month needs a value\n";
                return ExitUsage;
            }
            month = args.takeFirst();
        } else if (option == "--pdf"_L1 || option == "--roll"_L1) {
            if (args.isEmpty()) {
                context.err << "quor-cli pos: " << option << " needs a value\n";
                return ExitUsage;
            }
            if (option == "--pdf"_L1) {
                pdf = args.takeFirst();
                continue;
            }
            bool ok = false;
            rollWidth = args.takeFirst().toInt(&ok);
            // A value such as "abc" fails toInt, and "10" or "400" falls outside 20 to 300. All of
            // these are usage errors.
            if (!ok || rollWidth < 20 || rollWidth > 300) {
                context.err << "quor-cli pos: --roll needs a paper width in millimetres (20 to 300)\n";
                return ExitUsage;
            }
        } else if (option == "--selected-ids"_L1) {
            // emplace starts a fresh empty list, so a second --selected-ids discards the IDs of
            // the first.
            ids.emplace();
            // IDs as separate arguments or joined by commas, up to the next option.
            while (!args.isEmpty() && !args.first().startsWith("--"_L1)) {
                // For example, "--selected-ids 3,5 7" gives 3, 5 and 7. Empty pieces such as the
                // one in "3,,5" are skipped.
                for (const QString &part : args.takeFirst().split(u',', Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const int id = part.trimmed().toInt(&ok);
                    if (!ok) {
                        context.err << "quor-cli pos: not a record ID: " << part << '\n';
                        return ExitUsage;
                    }
                    ids->append(id);
                }
            }
            // --selected-ids followed directly by another option, or by the end of the arguments,
            // arrives here with no IDs.
            if (ids->isEmpty()) {
                context.err << "quor-cli pos: --selected-ids needs at least one ID\n";
                return ExitUsage;
            }
        } else {
            context.err << "quor-cli pos: unknown argument " << option << '\n';
            return ExitUsage;
        }
    }
    if (month.isEmpty()) {
        context.err << "quor-cli pos: --month is required\n";
        return ExitUsage;
    }

    ConsoleMessages messages(context.err);
    std::optional<MonthList> list = loadMonthList(context, messages, month);
    if (!list) {
        messages.showMessage(u"没有用于打印的工资数据！"_s);
        return 1;
    }
    if (refuseStaleMonth(context, *list->session, list->model->month(), allowStale))
        return 1;
    // Without --selected-ids, rows stays empty. Whether IDs were given is passed separately to
    // writePosSlips as ids.has_value().
    QList<int> rows;
    if (ids) {
        for (int id : std::as_const(*ids)) {
            const int row = list->model->rowOfId(id);
            if (row < 0) {
                context.err << "quor-cli pos: month " << month << " has no record with ID " << id << '\n';
                return 1;
            }
            rows.append(row);
        }
    }
    QString error;
    switch (writePosSlips(context.folder, list->model->listView(-1, rows), ids.has_value(), &error)) {
    case PosSlipResult::Written:
        context.out << context.folder.path(QString::fromUtf16(kPosSlipFile)) << '\n';
        // The text file is written first and the PDF only after that succeeds. A PDF failure makes
        // the exit 1 while the text file stays written.
        return pdf.isEmpty() ? 0 : printSlipFile(context, pdf, rollWidth);
    case PosSlipResult::NoList:
        messages.showMessage(u"没有用于打印的工资数据！"_s);
        return 1;
    case PosSlipResult::WriteFailed:
        messages.showMessage(u"存储数据发生错误！\n"_s + error, MessageIcon::Error);
        return 1;
    }
    // Reached only when writePosSlips returns a value outside the three cases above.
    return 1;
}

} // namespace quor::cli
