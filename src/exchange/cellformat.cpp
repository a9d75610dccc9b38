/*
 * Turns cell numbers into display text, and plain number text back into numbers. numberText gives
 * whole numbers, the shortest round-trip form or a 15-significant-digit rounding, never with an
 * exponent. Date formats are classified from their codes or from built-in format ids, and
 * dateSerialText turns serials into date and time text. NumberFormats maps a style index to a
 * format id and caches the date kind and zero-padding width of each format. cell() then gives the
 * text and, when that text reads back as the value exactly, the value too.
 */
#include "cellformat.h"

#include <QDate>

#include <algorithm>
#include <charconv>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// "exact" tells whether the text reads back as the value itself.
QString numberText(double value, bool &exact)
{
    // Infinity and NaN show as #NUM! and are never exact.
    exact = false;
    if (!std::isfinite(value))
        return u"#NUM!"_s;
    exact = true;
    if (value == 0)
        return u"0"_s;
    char buf[400];
    // Whole numbers below 9e15 go through qint64 exactly, so 1234.0 gives "1234". 1e20 prints
    // through "%.0f" as 21 digits.
    if (value == std::trunc(value) && std::fabs(value) < 1e21) {
        if (std::fabs(value) < 9e15)
            return QString::number(qint64(value));
        // A double below 1e21 that is whole prints exactly.
        std::snprintf(buf, sizeof buf, "%.0f", value);
        return QString::fromLatin1(buf);
    }
    // Most amounts hold few digits: their shortest form, when it needs no
    // exponent and no more than 15 digits, is already the text.
    {
        // The shortest round-trip form is taken when it has no exponent. Leading zeros do not
        // count toward the 15 digits, so 0.00123 has 3 significant digits.
        const char *end = std::to_chars(buf, buf + sizeof buf, value).ptr;
        if (std::find(static_cast<const char *>(buf), end, 'e') == end) {
            int significant = 0;
            bool leading = true;
            for (const char *q = buf; q < end; ++q) {
                if (*q < '0' || *q > '9')
                    continue;
                leading = leading && *q == '0';
                significant += leading ? 0 : 1;
            }
            if (significant <= 15)
                return QString::fromLatin1(buf, end - buf);
        }
    }
    // 15 significant digits, then written out without an exponent. The
    // shortest form that reads back as the same double is those digits
    // whenever it has no more than 15; only longer ones need rounding.
    char *end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    *end = 0;
    const char *mantissaEnd = std::find(buf, end, 'e');
    // For example, 0.1 + 0.2 gives the 17 mantissa digits of 3.0000000000000004e-01. "%.14e"
    // rounds this to 3.00000000000000e-01, which ends as "0.3" and is marked not exact.
    if (std::count_if(static_cast<const char *>(buf), mantissaEnd, [](char c) { return c >= '0' && c <= '9'; }) > 15) {
        std::snprintf(buf, sizeof buf, "%.14e", value);
        exact = false;
    }
    const bool negative = buf[0] == '-';
    const char *p = buf + (negative ? 1 : 0);
    QByteArray digits;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    // The decimal point is placed by the exponent: digits "125" give "12.5" at exponent 1, "12500"
    // at 4 and "0.00125" at -3.
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);
    QByteArray text;
    if (exponent >= 0) {
        if (digits.size() <= exponent + 1) {
            text = digits + QByteArray(exponent + 1 - digits.size(), '0');
        } else {
            text = digits.left(exponent + 1) + '.' + digits.mid(exponent + 1);
        }
    } else {
        text = "0." + QByteArray(-exponent - 1, '0') + digits;
    }
    if (negative)
        text.prepend('-');
    return QString::fromLatin1(text);
}

} // namespace

QString cellNumberText(double value)
{
    bool exact = false;
    return numberText(value, exact);
}

// Accepts only ASCII digits, signs, '.', 'e' and 'E', in fewer than 64 characters with at least
// one digit, and from_chars must use them all. "1,000", " 12" and "inf" give no value, "+3" gives
// 3, and "1e400" fails as out of range.
std::optional<double> parsePlainNumber(QStringView text)
{
    char buf[64];
    if (text.isEmpty() || text.size() >= qsizetype(sizeof buf))
        return std::nullopt;
    bool digit = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u'-' && c != u'+' && c != u'.' && c != u'e' && c != u'E')
            return std::nullopt;
        buf[i] = char(c);
    }
    if (!digit)
        return std::nullopt;
    // from_chars takes no leading '+'
    const char *begin = buf[0] == '+' ? buf + 1 : buf;
    const char *end = buf + text.size();
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

DateKind dateKindOfFormat(const QString &code)
{
    QString plain;
    bool elapsed = false;
    // Only the first section counts. Quoted text, the character after \, _ or *, and bracketed
    // tokens are not format letters.
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u';')
            break; // the first section decides
        if (c == u'"') {
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QString inner = code.mid(i + 1, end - i - 1).toLower();
            // A bracket holding one letter repeated, such as [h] or [mm], is elapsed time. Other
            // brackets are ignored.
            if (!inner.isEmpty()
                && (inner.count(u'h') == inner.size() || inner.count(u'm') == inner.size()
                    || inner.count(u's') == inner.size()))
                elapsed = true;
            i = end;
        } else {
            plain += c.toLower();
        }
    }
    plain.remove(u"general"_s);
    const bool time = elapsed || plain.contains(u'h') || plain.contains(u's')
                      || plain.contains(u"am/pm"_s) || plain.contains(u"上午/下午"_s);
    // 'm' means month only when no time letter appears: "mm:ss" is Time, "yyyy/m/d" is Date, and
    // "m/d h:mm" is DateTime.
    const bool date = plain.contains(u'y') || plain.contains(u'd')
                      || (!time && plain.contains(u'm'));
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    return time ? DateKind::Time : DateKind::None;
}

DateKind dateKindOfBuiltinFormat(int id)
{
    // Formats without a code of their own are classed by fixed id ranges, and any other id is not
    // a date.
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 54)
        || id == 57 || id == 58)
        return DateKind::Date;
    if ((id >= 18 && id <= 21) || (id >= 32 && id <= 35) || (id >= 45 && id <= 47) || id == 55
        || id == 56)
        return DateKind::Time;
    if (id == 22)
        return DateKind::DateTime;
    return DateKind::None;
}

QString dateSerialText(double serial, DateKind kind, bool date1904)
{
    // Negative, non-finite or too large serials are shown as plain numbers.
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return cellNumberText(serial);
    // The serial is rounded to whole seconds before the split, so 45000.5 gives day 45000 at
    // 12:00:00, and a fraction just under a day carries into the next day.
    const qint64 totalSeconds = std::llround(serial * 86400.0);
    const qint64 days = totalSeconds / 86400;
    const qint64 seconds = totalSeconds % 86400;
    QString dateText;
    if (date1904) {
        dateText = QDate(1904, 1, 1).addDays(days).toString(u"yyyy-MM-dd"_s);
    } else if (days == 60) {
        dateText = u"1900-02-29"_s; // the leap day the 1900 system counts
    } else {
        const QDate base = days < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
        dateText = base.addDays(days).toString(u"yyyy-MM-dd"_s);
    }
    const QString timeText = QString::asprintf("%02d:%02d:%02d", int(seconds / 3600),
                                               int(seconds / 60 % 60), int(seconds % 60));
    switch (kind) {
    case DateKind::Date:
        return dateText;
    case DateKind::Time:
        return timeText;
    default:
        return dateText + u' ' + timeText;
    }
}

DateKind NumberFormats::dateKind(int style) const
{
    // A style outside the table uses format 0. The kind is cached per format in m_kinds, and a
    // code read from the file wins over the built-in ranges.
    const int format = style >= 0 && style < m_styleFormats.size() ? m_styleFormats.at(style) : 0;
    auto found = m_kinds.constFind(format);
    if (found == m_kinds.cend()) {
        const auto code = m_codes.constFind(format);
        const DateKind kind = code != m_codes.cend() ? dateKindOfFormat(*code)
                                                     : dateKindOfBuiltinFormat(format);
        found = m_kinds.insert(format, kind);
    }
    return *found;
}

int NumberFormats::zeroPadding(int style) const
{
    const int format = style >= 0 && style < m_styleFormats.size() ? m_styleFormats.at(style) : 0;
    auto found = m_padding.constFind(format);
    if (found == m_padding.cend()) {
        // "00000" (the first section of the code): codes and numbers kept with their leading zeros.
        const QString code = m_codes.value(format).section(u';', 0, 0).trimmed();
        // The first section must be two or more zeros: "00000" gives width 5, and "0" gives none.
        const bool zeros = code.size() > 1 && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c == u'0'; });
        found = m_padding.insert(format, zeros ? int(code.size()) : 0);
    }
    return *found;
}

QString NumberFormats::text(double value, int style) const
{
    return cell(value, style).text;
}

NumberCell NumberFormats::cell(double value, int style) const
{
    const DateKind kind = dateKind(style);
    if (kind != DateKind::None)
        return {dateSerialText(value, kind, m_date1904), std::nullopt};
    bool exact = false;
    // Codes stored with leading zeros keep them when padded.
    QString text = padded(numberText(value, exact), style);
    // Zero reads back without its sign; a text as long as that of 1e-300 is
    // left to be read as text.
    const bool carried = exact && text.size() < 64;
    return {std::move(text), carried ? std::optional<double>(value == 0 ? 0.0 : value) : std::nullopt};
}

QString NumberFormats::padded(const QString &plain, int style) const
{
    const int width = m_codes.isEmpty() ? 0 : zeroPadding(style);
    // Padding applies only to text made entirely of digits and shorter than the width, so 42 under
    // "00000" becomes "00042". Negative and fractional texts stay as they are.
    if (width == 0 || plain.size() >= width || !std::all_of(plain.cbegin(), plain.cend(), [](QChar c) { return c.isDigit(); }))
        return plain;
    return QString(width - plain.size(), u'0') + plain;
}

} // namespace quor
