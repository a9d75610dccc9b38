#pragma once

#include "print/ravreport.h"

#include <QString>

#include <functional>

class QWidget;

namespace quor {

class Messages;
class PrintJob;

// Where a PDF of a document is proposed: "工资单_202611.pdf" in the user's
// documents folder (the home folder where there is none).
QString proposedPdfPath(const QString &documentName);

// Runs a prepared report the way every print command does: "打印设置" first,
// then the preview, the printer or a PDF file, with "状态" showing the page
// being produced. Failures are shown through "messages". True when the report
// was previewed, printed or written; false when cancelled or failed.
bool runReport(PrintJob &job, Messages &messages, QWidget *parent = nullptr);

// Renders on a thread of its own while "状态" shows each page, so that the
// windows repaint meanwhile; true when "render" was. QPainter may draw on a
// printer or a PDF writer outside the window's thread; the job is touched by
// nothing else until it ends. A half-written file or print is no use, so it
// cannot be stopped.
bool renderWithStatus(const QString &format, QWidget *parent,
                      const std::function<bool(const RavProject::PageProgress &)> &render);

} // namespace quor
