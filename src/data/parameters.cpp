/*
 * Loads and saves the single TPara parameter row for the parameter dialog. loadParaForm runs one
 * SELECT per field through the data module. It turns stored numbers into two-decimal box text and
 * stored list values into valid list positions, and it returns no form if any read failed.
 * saveParaForm goes the other way: it validates the form, rounds each box to two decimals and
 * writes every field in one UPDATE. It then reopens dsPara and copies the company name into
 * ProgramState. The item-list functions fix the order that stored positions index into, so loading
 * and saving depend on them staying in that order.
 */
#include "parameters.h"

#include "datamodule.h"
#include "programstate.h"

#include "common/messages.h"
#include "common/numtext.h"

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// An empty or non-numeric stored value yields the fallback text; a number is reformatted with two
// decimals.
QString boxText(const QString &stored, const QString &fallback)
{
    if (stored.trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const double value = stored.toDouble(&ok);
    return ok ? formatFixed(value, 2) : fallback;
}

// Anything that is not a valid index for a list of "count" entries becomes 0; for example, a
// stored "5" with count 4 gives 0, and "-1" gives 0.
int position(const QString &stored, int count)
{
    bool ok = false;
    const int value = stored.trimmed().toInt(&ok);
    return ok && value >= 0 && value < count ? value : 0;
}

// Rounds through the same two-decimal formatting the boxes show, so the stored value matches what
// the dialog displays.
double twoDecimals(double value)
{
    return formatFixed(value, 2).toDouble();
}

} // namespace

QStringList printDaysItems()
{
    return {u"不打印"_s, u"打印为日单价(最多20应发 10应扣项目)"_s, u"打印为小时单价(最多10应发 5应扣项目)"_s,
            u"其他计件(最多10应发 5应扣项目)"_s};
}

QStringList jjUnitItems()
{
    return {u"件"_s, u"套"_s, u"方"_s, u"米"_s, u"吨"_s};
}

QStringList showFloatItems()
{
    return {u"不打印/显示"_s, u"打印/显示"_s};
}

QStringList showXHItems()
{
    return {u"不打印/显示"_s, u"打印/显示序号"_s, u"打印/显示职员编码"_s};
}

QStringList nameOnTitleItems()
{
    return {u"不打印"_s, u"打印(用于加密工资条加密部分以外的工资条区分)"_s};
}

QStringList printOrientationItems()
{
    return {u"纵向"_s, u"横向"_s};
}

std::optional<ParaForm> loadParaForm(const TDM &dm, QString *failure)
{
    QString cause;
    // Records only the first failure but keeps reading, so every field is still queried; one
    // failed read is enough to discard the whole form.
    const auto read = [&dm, &cause](const QString &sql) {
        const Lookup value = dm.GetDataBySQL(sql);
        if (value.failed() && cause.isEmpty())
            cause = value.failureText();
        return value.value;
    };
    ParaForm form;
    form.entName = read(u"Select EntName from TPara"_s);
    form.jjUnit = read(u"Select JJUnit from TPara"_s);
    form.billHeight = boxText(read(u"Select BillHeight from TPara"_s), u"296.78"_s);
    form.paragraph = boxText(read(u"Select Paragraph from TPara"_s), u"0.00"_s);
    form.stepTitleGrid = boxText(read(u"Select StepTitleGrid  from TPara"_s), u"0.00"_s);
    form.pageWidth = boxText(read(u"Select PageWidth  from TPara"_s), a4WidthText());
    bool ok = false;
    // A non-numeric margin falls back to minTopPos; a stored 25 is clamped to 20.
    const int topPos = read(u"Select TopPos from TPara"_s).trimmed().toInt(&ok);
    form.topPos = ok ? std::clamp(topPos, minTopPos, maxTopPos) : minTopPos;
    form.printDays = position(read(u"Select PrintDays from TPara"_s), int(printDaysItems().size()));
    form.showFloat = position(read(u"Select ShowFloat from TPara"_s), int(showFloatItems().size()));
    form.printOrientation =
        position(read(u"Select PrintOrientation from TPara"_s), int(printOrientationItems().size()));
    form.showXH = position(read(u"Select ShowXH from TPara"_s), int(showXHItems().size()));
    form.nameOnTitle = position(read(u"Select NameOnTitle from TPara"_s), int(nameOnTitleItems().size()));
    // Reached only after every read, so a failed row never yields a partly filled form that could
    // be saved back over the real values.
    if (!cause.isEmpty()) {
        if (failure)
            *failure = cause;
        return std::nullopt;
    }
    return form;
}

QString topPosLabel(int topPos)
{
    // For example, topPos 2 gives 2 × 2.54 = 5.08.
    return u"合 "_s + formatFixed(topPos * 2.54, 2) + u" 毫米"_s;
}

QStringList heightPresetNames()
{
    return {u"A4"_s, u"A5"_s, u"B5"_s};
}

std::optional<QString> heightPreset(const QString &name)
{
    if (name == "A4"_L1)
        return formatFixed(296.78, 2);
    if (name == "A5"_L1)
        return formatFixed(209.85, 2);
    if (name == "B5"_L1)
        return formatFixed(256.8, 2);
    return std::nullopt;
}

QString a4WidthText()
{
    return formatFixed(210, 2);
}

// Infinite or NaN parses are treated as 0, so they reach the height check as too small instead of
// being stored.
double millimetres(const QString &text)
{
    const std::optional<double> value = readNumberText(text);
    return value && std::isfinite(*value) ? *value : 0.0;
}

ParaSave saveParaForm(TDM &dm, ProgramState &state, Messages &messages, ParaForm &form)
{
    form.entName = form.entName.trimmed();
    // The height is checked after rounding, using the same value that is written.
    const double height = twoDecimals(millimetres(form.billHeight));
    if (height < 43) {
        messages.showMessage(QString::fromUtf16(paratext::heightTooSmall), MessageIcon::Warning);
        return ParaSave::HeightTooSmall;
    }
    // Position 3 is the fourth printDays entry, the piece-work option, which needs a unit.
    if (form.printDays == 3 && form.jjUnit.trimmed().isEmpty()) {
        messages.showMessage(QString::fromUtf16(paratext::unitMissing), MessageIcon::Warning);
        return ParaSave::UnitMissing;
    }
    if (form.jjUnit.trimmed().isEmpty())
        form.jjUnit = u" "_s;

    const WriteResult stored = dm.ExecSQL(
        u"Update TPara Set EntName=?,BillHeight=?,PrintDays=?,ShowFloat=?,ShowXH=?,NameOnTitle=?,"
        "PrintOrientation=?,TopPos=?,JJUnit=?,Paragraph=?,StepTitleGrid=?,PageWidth =?"_s,
        {form.entName, height, form.printDays, form.showFloat, form.showXH, form.nameOnTitle, form.printOrientation,
         std::clamp(form.topPos, minTopPos, maxTopPos), form.jjUnit, twoDecimals(millimetres(form.paragraph)),
         twoDecimals(millimetres(form.stepTitleGrid)), twoDecimals(millimetres(form.pageWidth))});
    // Zero affected rows, as when TPara has no row, counts as a failure with the generic message;
    // a driver failure shows the driver's own text.
    if (!stored || stored.rowsAffected < 1) {
        messages.showMessage(stored ? QString::fromUtf16(paratext::storeFailed) : stored.failureText(),
                             MessageIcon::Error);
        return ParaSave::StoreFailed;
    }
    // The reopen makes the cached row reflect the values just written.
    dm.dsPara.close();
    dm.dsPara.open();
    state.entName = form.entName;
    return ParaSave::Saved;
}

} // namespace quor
