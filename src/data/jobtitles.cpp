/*
 * Reads, gathers and writes the job-title list kept as ZW.Txt in the program folder. The loader
 * gives the whole file as newline-joined text for an edit field, and the reader gives its
 * non-blank lines. The collector builds a list from the distinct titles stored in TGZ, re-sorted
 * with a Chinese collator. The saver writes edited text back, one title a line.
 */
#include "jobtitles.h"

#include "datamodule.h"

#include "common/textfile.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString fileName = u"ZW.Txt"_s;

} // namespace

QString loadJobTitles(const ProgramFolder &folder)
{
    // A missing file and an unreadable one both give empty text here.
    if (!folder.exists(fileName))
        return {};
    const std::optional<QString> text = readTextFile(folder.path(fileName));
    // splitLines then join normalises the line breaks to '\n' for the field.
    return text ? splitLines(*text).join(u'\n') : QString();
}

std::optional<QStringList> readJobTitles(const ProgramFolder &folder)
{
    if (!folder.exists(fileName))
        return std::nullopt;
    const std::optional<QString> text = readTextFile(folder.path(fileName));
    if (!text)
        return std::nullopt;
    QStringList titles;
    for (const QString &line : splitLines(*text)) {
        // Lines are kept as written, untrimmed; only lines of whitespace alone are dropped.
        if (!line.trimmed().isEmpty())
            titles.append(line);
    }
    return titles;
}

std::optional<QStringList> collectJobTitles(const TDM &dm)
{
    if (!dm.isOpen())
        return std::nullopt;
    QSqlQuery query(dm.ADOLocal());
    if (!runQuery(query, u"Select Distinct ZWName from TGZ order by ZWName"_s))
        return std::nullopt;
    QStringList titles;
    while (query.next()) {
        const QString title = valueText(query.value(0));
        // The conversion through valueText happens before the blank test, so NULL and
        // whitespace-only titles are both skipped.
        if (!title.trimmed().isEmpty())
            titles.append(title);
    }
    // The SQL ORDER BY follows the database's collation. The list is therefore re-sorted by the
    // Chinese-locale collator, and stable_sort keeps titles that compare equal in their SQL order.
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    std::stable_sort(titles.begin(), titles.end(),
                     [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return titles;
}

bool saveJobTitles(const ProgramFolder &folder, const QString &text, QString *error)
{
    return writeLines(folder.path(fileName), splitLines(text), FileAccess::Default, error);
}

} // namespace quor
