#include "xlsxcells.h"

#include "cellformat.h"

using namespace Qt::Literals::StringLiterals;

namespace quor::xlsx {

namespace {

// Whether a number as the file writes it is already its plain text: digits
// with at most one point, no exponent, no leading or trailing zeros, and for
// a fraction no more than 15 significant digits. Whole numbers of any length
// qualify: they keep every digit the file holds.
bool isPlainDecimal(QStringView s)
{
    if (s.startsWith(u'-'))
        s = s.mid(1);
    const qsizetype point = s.indexOf(u'.');
    const QStringView whole = point < 0 ? s : s.left(point);
    if (whole.isEmpty() || (whole.size() > 1 && whole.startsWith(u'0')))
        return false;
    for (QChar c : whole) {
        if (c < u'0' || c > u'9')
            return false;
    }
    if (point < 0)
        return true;
    const QStringView fraction = s.mid(point + 1);
    if (fraction.isEmpty() || fraction.endsWith(u'0'))
        return false;
    for (QChar c : fraction) {
        if (c < u'0' || c > u'9')
            return false;
    }
    // Significant digits: the whole part unless it is 0, and the fraction
    // from its first digit that is not zero.
    qsizetype significant = whole == u"0" ? 0 : whole.size();
    qsizetype leading = 0;
    while (significant == 0 && leading < fraction.size() && fraction.at(leading) == u'0')
        ++leading;
    return significant + fraction.size() - leading <= 15;
}

// A whole number the file writes in exponent form ("6.22202123456789e+18")
// in plain digits, exactly as written: the digits a double would add are not
// the file's. No value for anything else.
std::optional<QString> wholeFromExponent(QStringView s)
{
    const bool negative = s.startsWith(u'-');
    if (negative)
        s = s.mid(1);
    const qsizetype e = std::max(s.indexOf(u'e'), s.indexOf(u'E'));
    if (e <= 0)
        return std::nullopt;
    bool ok = false;
    const int exponent = s.mid(e + 1).toInt(&ok);
    if (!ok || exponent < 15 || exponent > 30)
        return std::nullopt;
    const QStringView mantissa = s.left(e);
    const qsizetype point = mantissa.indexOf(u'.');
    QString digits = mantissa.toString().remove(u'.');
    const qsizetype wholeDigits = (point < 0 ? mantissa.size() : point) + exponent;
    if (digits.isEmpty() || digits.startsWith(u'0') || digits.size() > wholeDigits
        || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    digits += QString(wholeDigits - digits.size(), u'0');
    return (negative ? u"-"_s : QString()) + digits;
}

// The text of a number cell: as the file writes it when that is plain (long
// whole numbers keep digits a double would lose), else as spreadsheets show
// the value; dates as text. "plainNumber" receives the value when the text
// writes it plainly.
QString numberCellText(const QString &raw, int style, const NumberFormats &formats, std::optional<double> *plainNumber)
{
    if (formats.dateKind(style) == DateKind::None && isPlainDecimal(raw) && raw != u"-0") {
        if (plainNumber)
            *plainNumber = parsePlainNumber(raw);
        return formats.padded(raw, style);
    }
    const std::optional<double> number = parsePlainNumber(raw);
    if (!number)
        return raw;
    const double value = *number;
    const NumberCell shown = formats.cell(value, style);
    const QString &text = shown.text;
    QStringView digits(raw);
    const bool negative = digits.startsWith(u'-');
    if (negative)
        digits = digits.mid(1);
    if (digits.size() > 15 && text == cellNumberText(value)
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); })) {
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits = digits.mid(1);
        return (negative ? u"-"_s : QString()) + digits.toString();
    }
    if (text == cellNumberText(value)) {
        if (const std::optional<QString> whole = wholeFromExponent(raw))
            return *whole;
    }
    if (plainNumber)
        *plainNumber = shown.number;
    return text;
}

// "AB12" as column 27 (from 0) and row 11; -1 for parts that are missing.
void parseReference(QByteArrayView ref, qsizetype &row, qsizetype &column)
{
    qsizetype i = 0;
    qsizetype c = 0;
    for (; i < ref.size() && ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z')); ++i) {
        c = c * 26 + ((ref[i] & ~0x20) - 'A' + 1);
        if (c > maxColumns)
            break;
    }
    column = i > 0 ? c - 1 : -1;
    bool ok = false;
    const qsizetype r = ref.sliced(i).toLongLong(&ok);
    row = ok && r > 0 ? r - 1 : -1;
}

} // namespace

CellType cellType(QByteArrayView t)
{
    static constexpr std::pair<QByteArrayView, CellType> kinds[] = {
        {"s", CellType::Shared}, {"inlineStr", CellType::Inline}, {"b", CellType::Bool},
        {"str", CellType::Str},  {"e", CellType::Error},          {"d", CellType::Date}};
    for (const auto &[name, type] : kinds) {
        if (t == name)
            return type;
    }
    return CellType::Number;
}

QString cellText(const RawCell &cell, const QStringList &shared, const NumberFormats &formats,
                 std::optional<double> *number)
{
    switch (cell.type) {
    case CellType::Shared: {
        bool ok = cell.sharedIndex >= 0;
        const qsizetype index = ok ? cell.sharedIndex : QStringView(cell.value).trimmed().toLongLong(&ok);
        return ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
    }
    case CellType::Inline:
        return cell.hasInline ? cell.inlineText : cell.value;
    case CellType::Bool:
        return cell.value.isEmpty() ? QString() : cell.value.trimmed() == "0"_L1 ? u"FALSE"_s : u"TRUE"_s;
    case CellType::Str:
    case CellType::Error:
        return cell.value;
    case CellType::Date: {
        QString value = cell.value;
        value.replace(u'T', u' ');
        if (value.endsWith(" 00:00:00"_L1))
            value.chop(9);
        return value;
    }
    case CellType::Number:
        break;
    }
    const QString text = cell.value.trimmed();
    return text.isEmpty() ? QString() : numberCellText(text, cell.style, formats, number);
}

void CellCursor::startRow(QByteArrayView r)
{
    row = numbered(r) ? r.toLongLong() - 1 : row + 1;
    column = -1;
}

bool CellCursor::numbered(QByteArrayView r)
{
    bool ok = false;
    const qsizetype number = r.isEmpty() ? 0 : r.toLongLong(&ok);
    return ok && number > 0;
}

void CellCursor::nextCell(QByteArrayView ref)
{
    qsizetype r = -1;
    qsizetype c = -1;
    if (!ref.isEmpty())
        parseReference(ref, r, c);
    row = r >= 0 ? r : std::max<qsizetype>(row, 0);
    column = c >= 0 ? c : column + 1;
}

} // namespace quor::xlsx
