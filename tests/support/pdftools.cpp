/*
 * Runs the poppler-utils command-line tools on a PDF and returns their standard output as text, a
 * page count or an image. Each call starts one process and waits up to 30 seconds for it.
 */
#include "pdftools.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    // A timeout, crash or nonzero exit gives an empty string, which a caller cannot tell apart
    // from a PDF with no text.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString &pdf)
{
    return run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
}

QString pdfTextSqueezed(const QString &pdf)
{
    QString text = run(u"pdftotext"_s, {u"-raw"_s, pdf, u"-"_s});
    // Every whitespace character goes, so a text wrapped as "Net" and "pay" on two lines reads
    // "Netpay".
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

std::optional<QString> pdfTextWithPassword(const QString &pdf, const QString &password)
{
    QProcess p;
    QStringList arguments{u"-layout"_s};
    // Only a null password leaves out -upw; an empty but non-null one is passed as an empty user
    // password.
    if (!password.isNull())
        arguments << u"-upw"_s << password;
    p.start(u"pdftotext"_s, arguments << pdf << u"-"_s);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &pdf)
{
    const QStringList lines = run(u"pdfinfo"_s, {pdf}).split(u'\n');
    for (const QString &line : lines) {
        // Reads a line such as "Pages:   3": mid(6) skips the six characters of "Pages:", and the
        // rest trims to 3.
        if (line.startsWith("Pages:"_L1))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QImage pdfPageImage(const QString &pdf, int page, int dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(u"page"_s);
    const QString number = QString::number(page);
    QProcess p;
    p.start(u"pdftoppm"_s, {u"-gray"_s, u"-png"_s, u"-singlefile"_s, u"-r"_s, QString::number(dpi), u"-f"_s, number,
                            u"-l"_s, number, pdf, stem});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    // With -singlefile, pdftoppm writes stem.png with no page suffix. The image is loaded here,
    // before the temporary folder is removed on return.
    return QImage(stem + u".png"_s);
}
