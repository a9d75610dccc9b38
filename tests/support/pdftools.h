#pragma once

#include <QImage>
#include <QString>

#include <optional>

// What poppler-utils read from a PDF file, for tests of printed documents.

// The text of every page, laid out as on the page; empty when the file cannot be read.
QString pdfText(const QString &pdf);
// The text in the order it is drawn with every blank and line break removed, so
// that a text wrapped onto two lines of its box reads whole.
QString pdfTextSqueezed(const QString &pdf);
// The text as a reader opening the file with "password" gets it (a null
// password gives none); no value when poppler refuses to open it.
std::optional<QString> pdfTextWithPassword(const QString &pdf, const QString &password);
// The number of pages; -1 when the file cannot be read.
int pdfPages(const QString &pdf);
// Page "page" (from 1) as a grey picture at "dpi"; a null image when it cannot be made.
QImage pdfPageImage(const QString &pdf, int page, int dpi);
