#pragma once

#include <QString>

class QWidget;

namespace quor {

class Messages;
class PrintJob;

// Runs a prepared report the way every print command does: "打印设置" first,
// then the preview, the printer or a PDF file, with "状态" showing the page
// being produced. Failures are shown through "messages". True when the report
// was previewed, printed or written; false when cancelled or failed.
// Where a PDF of a document is proposed: "工资单_202611.pdf" in the user's
// documents folder (the home folder where there is none).
QString proposedPdfPath(const QString &documentName);

bool runReport(PrintJob &job, Messages &messages, QWidget *parent = nullptr);

} // namespace quor
