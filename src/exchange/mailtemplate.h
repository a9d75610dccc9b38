#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace quor {

// The placeholders the mail subject ("emailtitle") and text may hold, each
// replaced with the recipient's value: [EmpName], [EmpCode], [DepartName],
// [GZMonth], [YFTotal], [KKTotal], [GZTotal], [EntName], [PasswordHint].
QStringList mailPlaceholders();

// The bracketed names of the texts that look like a placeholder (a word of
// Latin letters and digits in "[]") but are none, each once: a mistyped
// "[EmpNmae]" would otherwise reach every employee as it stands.
QStringList unknownMailPlaceholders(const QStringList &texts);

// The text with every known placeholder replaced by its value in "values"
// (keyed by the placeholder with its brackets).
QString fillMailPlaceholders(const QString &text, const QHash<QString, QString> &values);

} // namespace quor
