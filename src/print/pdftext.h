#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quor {

// Qt writes the text map of an embedded font (its ToUnicode table) by taking,
// for every glyph, the lowest code point that shows it. CJK fonts draw a radical
// such as U+2F2F "⼯" and the ideograph U+5DE5 "工" with one glyph, so copied or
// searched text of a Chinese PDF comes out in radicals ("⼯资单"). This rewrites
// those entries of the PDF file to the ideographs of the fonts in "families"; the
// file keeps its length, so its cross-reference table stays valid.
bool repairCjkTextMap(const QString &pdfFile, const QStringList &families, QString *error = nullptr);
// The same on a PDF in memory; the number of entries rewritten.
int repairCjkTextMap(QByteArray &pdf, const QStringList &families);

} // namespace quor
