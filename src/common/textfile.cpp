/*
 * Reads and writes the program's text files. Reading decodes bytes as UTF-8 when they are valid
 * UTF-8 and as GBK otherwise. Writing always produces UTF-8 through writeFileSafely, so a failed
 * write leaves the old file.
 */
#include "textfile.h"

#include "gbk.h"

#include <QFile>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QString decodeText(const QByteArray &bytes)
{
    QByteArray data = bytes;
    // The UTF-8 byte order mark is removed before either decoding, the GBK fallback included.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless, so an incomplete sequence at the end also counts as an error.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return decodeGbk(data);
}

std::optional<QString> readTextFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives nullopt, which tells it apart from an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return decodeText(file.readAll());
}

QStringList splitLines(const QString &text)
{
    QString normalized = text;
    // CR LF is replaced first, so it becomes one break and not two: "a\r\nb\rc" gives a, b and c.
    normalized.replace("\r\n"_L1, "\n"_L1).replace(u'\r', u'\n');
    QStringList lines = normalized.split(u'\n');
    // Only one trailing empty entry is removed: "a\n\n" gives "a" and "", and an empty text gives
    // no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeTextFile(const QString &path, const QString &text, FileAccess access, QString *error)
{
    return writeFileSafely(path, text.toUtf8(), access, error);
}

bool writeLines(const QString &path, const QStringList &lines, FileAccess access, QString *error)
{
    QString text;
    for (const QString &line : lines)
        text += line + "\r\n"_L1;
    return writeTextFile(path, text, access, error);
}

} // namespace quor
