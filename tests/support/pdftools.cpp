#include "pdftools.h"

#include <QProcess>
#include <QStringList>

using namespace Qt::Literals::StringLiterals;

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

QString pdfText(const QString &pdf)
{
    return run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
}

int pdfPages(const QString &pdf)
{
    const QStringList lines = run(u"pdfinfo"_s, {pdf}).split(u'\n');
    for (const QString &line : lines) {
        if (line.startsWith("Pages:"_L1))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}
