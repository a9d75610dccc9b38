#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class NumberFormats;

namespace xlsx {

constexpr qsizetype maxColumns = 16384;
constexpr qsizetype maxRows = 1048576;

// The t attribute of a <c> element; anything unknown reads as a number.
enum class CellType { Number, Shared, Inline, Bool, Str, Error, Date };
CellType cellType(QByteArrayView t);

// A <c> element as either XML reader found it, before it is interpreted.
struct RawCell
{
    CellType type = CellType::Number;
    int style = 0; // the s attribute
    QString value; // the text of <v>, entities replaced
    qsizetype sharedIndex = -1; // of a shared string, when read without its text
    bool hasInline = false;
    QString inlineText; // the text of <is>
    bool hasFormula = false;
};

// A formula cell whose value the file does not hold (written by a program
// that does not compute, such as openpyxl): a number cell without <v>.
inline bool isUncomputedFormula(const RawCell &cell)
{
    return cell.hasFormula && cell.value.trimmed().isEmpty() && !cell.hasInline && cell.type != CellType::Str
        && cell.type != CellType::Shared;
}

// The text a cell shows; both XML readers interpret cells through this alone.
// "number", when given, receives the value of a number cell whose text
// writes it plainly (SheetCell::number).
QString cellText(const RawCell &cell, const QStringList &shared, const NumberFormats &formats,
                 std::optional<double> *number = nullptr);

// Where the next cell goes: rows and cells may leave out their references,
// then they follow the one before.
struct CellCursor
{
    qsizetype row = -1;
    qsizetype column = -1;

    // A <row> with its r attribute (empty when it has none).
    void startRow(QByteArrayView r);
    // Whether a <row> with that r attribute says where it is; one that does
    // not follows the row before.
    static bool numbered(QByteArrayView r);
    // A <c> with its r attribute ("AB12"; empty when it has none).
    void nextCell(QByteArrayView ref);
    bool inSheet() const { return row >= 0 && row < maxRows && column >= 0 && column < maxColumns; }
};

} // namespace xlsx
} // namespace quor
