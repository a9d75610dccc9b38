/*
 * Lists the known mail placeholders, reports bracketed words that look like one but are not in
 * that list, and fills placeholders from a value map. Checking and filling share one pattern, so
 * whatever the check lets through is exactly what filling can replace.
 */
#include "mailtemplate.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace quor {

QStringList mailPlaceholders()
{
    return {u"[EmpName]"_s, u"[EmpCode]"_s, u"[DepartName]"_s, u"[GZMonth]"_s, u"[YFTotal]"_s,
            u"[KKTotal]"_s, u"[GZTotal]"_s, u"[EntName]"_s, u"[PasswordHint]"_s};
}

QStringList unknownMailPlaceholders(const QStringList &texts)
{
    // A bracket, a Latin letter, then letters, digits or underscores: "[1a]" and "[工资]" do not
    // match and are neither reported nor filled.
    static const QRegularExpression shape(u"\\[[A-Za-z][A-Za-z0-9_]*\\]"_s);
    const QStringList known = mailPlaceholders();
    QStringList unknown;
    for (const QString &text : texts) {
        for (const QRegularExpressionMatch &m : shape.globalMatch(text)) {
            const QString name = m.captured();
            // Each unknown name is listed once, in the order it is first seen across all texts.
            if (!known.contains(name) && !unknown.contains(name))
                unknown.append(name);
        }
    }
    return unknown;
}

QString fillMailPlaceholders(const QString &text, const QHash<QString, QString> &values)
{
    QString filled = text;
    // One pass from the left, so a value that holds a placeholder stays as it is.
    static const QRegularExpression shape(u"\\[[A-Za-z][A-Za-z0-9_]*\\]"_s);
    // "from" is the search start; it always moves forward, so the loop ends.
    qsizetype from = 0;
    while (true) {
        const QRegularExpressionMatch m = shape.match(filled, from);
        if (!m.hasMatch())
            break;
        const auto value = values.constFind(m.captured());
        if (value == values.cend()) {
            // A name without a value stays in the text as written and the search goes on after it.
            from = m.capturedEnd();
            continue;
        }
        filled.replace(m.capturedStart(), m.capturedLength(), *value);
        // The search resumes after the inserted value: "[EmpName]" with the value "[EmpCode]"
        // leaves "[EmpCode]" in the text rather than filling it too.
        from = m.capturedStart() + value->size();
    }
    return filled;
}

} // namespace quor
