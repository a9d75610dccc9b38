#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class Messages;
class TDM;
struct ProgramState;

namespace paratext {
inline constexpr char16_t heightTooSmall[] = u"工资条的最小高度为43毫米！";
inline constexpr char16_t unitMissing[] = u"您选择了其他计件，请指定计件单位！";
inline constexpr char16_t storeFailed[] = u"存储数据发生错误！";
} // namespace paratext

// What the controls of the parameter dialog TfrmParaSet hold: the millimetre
// boxes as their text ("296.78"), the lists as positions from 0.
struct ParaForm
{
    QString entName;        // EditEntName
    QString billHeight;     // EditBillHeight
    int printDays = 0;      // cmbPrintDays
    QString jjUnit;         // cmbJJUnit, free text
    int showFloat = 0;      // cmbShowFloat
    int showXH = 0;         // cmbSHowXH
    int nameOnTitle = 0;    // cmbNameOnTitle
    int topPos = 2;         // UpDown1, 2..20
    QString paragraph;      // EditParagraph
    QString pageWidth;      // EditpaperWidth
    QString stepTitleGrid;  // EditStepTitleGrid (hidden, carried through)
    int printOrientation = 0; // cmbPrintOrientation
};

// The entries of the dialog's lists, in the order of their stored values.
QStringList printDaysItems();
QStringList jjUnitItems();
QStringList showFloatItems();
QStringList showXHItems();
QStringList nameOnTitleItems();
QStringList printOrientationItems();

inline constexpr int minTopPos = 2;
inline constexpr int maxTopPos = 20;

// Reads the TPara row as the dialog shows it: numbers formatted "0.00", the
// fallbacks for empty values (height 296.78, width 210.00 as "A4宽度", top
// margin 2), list positions that the lists do not have read as 0.
// No value (the cause in "failure") when the row cannot be read: a form of
// fallbacks saved back would overwrite the stored parameters.
std::optional<ParaForm> loadParaForm(const TDM &dm, QString *failure = nullptr);

// "合 5.08 毫米": the top margin (tenths of an inch) in millimetres.
QString topPosLabel(int topPos);

// The "标准高度" presets "A4", "A5", "B5" as box text; no value for another name.
std::optional<QString> heightPreset(const QString &name);
QStringList heightPresetNames();
// What "A4宽度" writes into the width box.
QString a4WidthText();

// The number of a millimetre box: blanks removed, "." and ".0" read as zero, a
// final "." dropped, empty as 0. A text that is no number reads as 0.
double millimetres(const QString &text);

enum class ParaSave {
    Saved,          // the dialog closes
    HeightTooSmall, // below 43 mm; stays
    UnitMissing,    // piece-work without a unit; stays
    StoreFailed,    // stays; nothing was stored
};

// "保存(&S)": trims the company name (written back into the form), checks the
// height and the unit, puts a single blank into an empty unit box and stores
// everything in one UPDATE with bound values, so quotes and any text are stored
// as typed. On success re-opens the data module's parameter row and takes the new
// company name into the state. Shows its message through "messages".
ParaSave saveParaForm(TDM &dm, ProgramState &state, Messages &messages, ParaForm &form);

} // namespace quor
