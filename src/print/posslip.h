#pragma once

#include "common/programfolder.h"
#include "data/wagelistview.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QPagedPaintDevice;

namespace quor {

// The file the receipt-printer slips are written to and the POS window reads.
inline constexpr char16_t kPosSlipFile[] = u"tmp.Txt";

// Width of the slip heading: the GBK byte length of the longest full title
// from the second to the second-last column of the list, at least 10.
int posHeadingWidth(const WageListView &list);

// The slip lines of the records, in order: per record the centred heading,
// one "title<TAB>value" line per shown column from the second to the
// third-last (an 11-hyphen line after each title with "合计"), and an empty
// line, 35 hyphens and an empty line. Amounts "0" or "0.00" as the list shows
// them; the row number counts the records given.
QStringList posSlipLines(const WageListView &list, const QList<WageRecord> &records);

// What a slip command did.
enum class PosSlipResult { Written, NoList, WriteFailed };

// Writes the slips of every record of the list, or of the selected ones (the
// selected rows, else the current row), to tmp.Txt in the program folder:
// GBK, each line ended by CR LF; any old file is replaced. The list is a copy:
// its print marks never reach the window's list. The file holds wages, so only
// its owner may read it; a failed write names the file and the cause in "error".
PosSlipResult writePosSlips(const ProgramFolder &folder, WageListView list, bool selectedOnly,
                            QString *error = nullptr);

// The font of the slip view at a size (9 or 11 points): 宋体, or a fixed-pitch
// Chinese face where there is none.
QFont posSlipFont(int pointSize);

// Tab stops of the slip text: every 8 half-width characters of the font.
inline constexpr int kPosTabCells = 8;

// Paper up to this width (80 mm and a little margin) is a receipt roll.
inline constexpr qreal kPosRollPoints = 90 / 25.4 * 72;

// Prints slip text in the view's font on the pages of the device: each item's
// title, and its value right-aligned in one column after the longest title.
// Every slip is whole on a page: on a roll (paper up to kPosRollPoints wide)
// one slip per page, on cut sheets as many whole slips as fit. When a line is
// wider than the page (a 58 mm roll) the whole text is scaled down to the page
// width instead of losing its right part. False when the device could not be
// painted on.
bool printPosText(QPagedPaintDevice *device, const QString &text, const QFont &font);

} // namespace quor
