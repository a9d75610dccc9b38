#pragma once

#include "exchange/slipwriter.h"

#include "print/ravreport.h"

#include <memory>

namespace quor {

// The page of one employee's PDF slip, built for the report engine: A5
// portrait, body text of 13 pt so that a phone shows it legibly; company,
// month, name, code, department, every visible item with its value, the
// totals, 实发工资 on a highlighted band and the year-to-date figures of a
// month taxed by the cumulative method. Further pages when the items run long.
std::unique_ptr<RavReport> buildPdfSlip(const SlipContext &context, const QList<SlipItem> &items,
                                        const SlipSheet &sheet);

// PDF slips through the report engine; protected with AES-256 by libqpdf.
std::unique_ptr<SlipWriter> makePdfSlipWriter();

// Every slip writer of the program: Excel and PDF.
SlipWriterFactory allSlipWriters();

} // namespace quor
