#include "numtext.h"

#include <QLocale>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// A value split into its 15 significant decimal digits and the power of ten of
// the last one: value = sign * digits * 10^exponent.
struct DecimalDigits
{
    static constexpr int kCount = 15;
    bool negative = false;
    char digits[kCount]; // '0'..'9'
    int exponent = 0;
};

DecimalDigits decimalDigits(double value)
{
    // d.dddddddddddddde±xx, as printf's "%.14e" writes it, without its cost.
    char buffer[64];
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14).ptr;
    DecimalDigits result;
    const char *p = buffer;
    if (*p == '-') {
        result.negative = true;
        ++p;
    }
    result.digits[0] = p[0];
    std::memcpy(result.digits + 1, p + 2, DecimalDigits::kCount - 1); // past the decimal point
    const char *e = p + DecimalDigits::kCount + 1;
    const bool negativeExponent = e[1] == '-';
    int exponent = 0;
    std::from_chars(e + 2, end, exponent);
    result.exponent = (negativeExponent ? -exponent : exponent) - (DecimalDigits::kCount - 1);
    return result;
}

// [+-] digits [. digits] [e [+-] digits], with digits on at least one side of the point.
// A hand-written check: every item field is read this way on each keystroke.
bool isPlainNumber(QStringView s)
{
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto digits = [&]() {
        const qsizetype start = i;
        while (i < n && s.at(i) >= u'0' && s.at(i) <= u'9')
            ++i;
        return i - start;
    };
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
        ++i;
    qsizetype mantissa = digits();
    if (i < n && s.at(i) == u'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
        ++i;
        if (i < n && (s.at(i) == u'+' || s.at(i) == u'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

QString nonFiniteText(double value)
{
    if (std::isnan(value))
        return u"NAN"_s;
    return value < 0 ? u"-INF"_s : u"INF"_s;
}

} // namespace

std::optional<double> readNumberText(const QString &text)
{
    // Blanks anywhere do not count; most texts have none and are read in place.
    QString withoutBlanks;
    QStringView s = text;
    if (std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); })) {
        withoutBlanks.reserve(text.size());
        for (QChar c : text) {
            if (!c.isSpace())
                withoutBlanks += c;
        }
        s = withoutBlanks;
    }
    if (s == "."_L1 || s == ".0"_L1)
        return 0.0;
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s.isEmpty())
        return 0.0;

    if (!isPlainNumber(s))
        return std::nullopt;
    // Plain decimals ("5200", "-12.5"), most of what is read, without the locale
    // machinery; both read the nearest double.
    if (s.size() < 32 && !s.contains(u'+') && !s.contains(u'e') && !s.contains(u'E') && !s.startsWith(u'.')
        && !s.startsWith(u"-."_s)) {
        char buffer[32];
        for (qsizetype i = 0; i < s.size(); ++i)
            buffer[i] = char(s.at(i).unicode());
        double value = 0;
        const auto [ptr, ec] = std::from_chars(buffer, buffer + s.size(), value);
        if (ec == std::errc() && ptr == buffer + s.size() && std::isfinite(value))
            return value;
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// The digits of value * 10^decimals rounded half away from zero, from the
// value's 15 significant digits; no leading zeros but one. Every amount shown
// and every formula's operand is written from these: no allocation.
struct ScaledDigits
{
    QVarLengthArray<char, 352> digits; // the largest double has 309 digits
    bool negative = false;             // and not zero
};

ScaledDigits scaledDigits(double value, int decimals)
{
    const DecimalDigits d = decimalDigits(value);
    ScaledDigits result;
    QVarLengthArray<char, 352> &scaled = result.digits;
    const int shift = d.exponent + decimals;
    if (shift >= 0) {
        scaled.append(d.digits, DecimalDigits::kCount);
        scaled.resize(DecimalDigits::kCount + shift, '0');
    } else {
        const int dropped = -shift;
        if (dropped > DecimalDigits::kCount) {
            scaled.append('0');
        } else {
            scaled.append(d.digits, DecimalDigits::kCount - dropped);
            const bool roundUp = d.digits[DecimalDigits::kCount - dropped] >= '5';
            if (scaled.isEmpty())
                scaled.append('0');
            if (roundUp) {
                qsizetype i = scaled.size() - 1;
                while (i >= 0 && scaled[i] == '9') {
                    scaled[i] = '0';
                    --i;
                }
                if (i < 0) { // all nines: one more digit
                    scaled.append('0');
                    scaled[0] = '1';
                } else {
                    ++scaled[i];
                }
            }
        }
    }
    qsizetype first = 0;
    while (first + 1 < scaled.size() && scaled[first] == '0')
        ++first;
    if (first > 0)
        scaled.erase(scaled.begin(), scaled.begin() + first);
    result.negative = d.negative && !(scaled.size() == 1 && scaled[0] == '0');
    return result;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    decimals = std::max(0, decimals);
    const ScaledDigits scaled = scaledDigits(value, decimals);

    // At least decimals + 1 digits.
    const qsizetype digits = scaled.digits.size();
    const qsizetype padding = std::max<qsizetype>(0, decimals + 1 - digits);
    const bool minus = scaled.negative;

    QString result(qsizetype(minus) + padding + digits + (decimals > 0 ? 1 : 0), Qt::Uninitialized);
    QChar *out = result.data();
    if (minus)
        *out++ = u'-';
    const qsizetype integerDigits = padding + digits - decimals;
    for (qsizetype i = 0; i < padding + digits; ++i) {
        if (decimals > 0 && i == integerDigits)
            *out++ = u'.';
        *out++ = QLatin1Char(i < padding ? '0' : scaled.digits[i - padding]);
    }
    return result;
}

std::optional<qint64> fixedScaled(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::nullopt;
    decimals = std::max(0, decimals);
    // Most amounts are the double nearest to a decimal of that many places:
    // up to 15 digits, that decimal is what the 15 significant digits give.
    if (decimals <= 2 && std::fabs(value) < 1e12) {
        const double scale = decimals == 2 ? 100.0 : decimals == 1 ? 10.0 : 1.0;
        const long long whole = std::llround(value * scale);
        if (double(whole) / scale == value)
            return whole;
    }
    const ScaledDigits scaled = scaledDigits(value, decimals);
    if (scaled.digits.size() > 18)
        return std::nullopt;
    qint64 n = 0;
    for (char c : scaled.digits)
        n = n * 10 + (c - '0');
    return scaled.negative ? -n : n;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    if (value == 0)
        return u"0"_s;

    const DecimalDigits d = decimalDigits(value);
    QByteArray digits(d.digits, DecimalDigits::kCount);
    int lastExponent = d.exponent; // power of ten of the last digit
    while (digits.size() > 1 && digits.endsWith('0')) {
        digits.chop(1);
        ++lastExponent;
    }
    const int leadExponent = lastExponent + int(digits.size()) - 1; // power of ten of the first digit

    QString result;
    if (leadExponent >= -5 && leadExponent < 15) {
        QByteArray fixed;
        if (lastExponent >= 0) {
            fixed = digits + QByteArray(lastExponent, '0');
        } else {
            const int fraction = -lastExponent;
            if (digits.size() <= fraction)
                digits.prepend(QByteArray(fraction - digits.size() + 1, '0'));
            fixed = digits;
            fixed.insert(fixed.size() - fraction, '.');
        }
        result = QString::fromLatin1(fixed);
    } else {
        QByteArray mantissa = digits.left(1);
        if (digits.size() > 1)
            mantissa += '.' + digits.mid(1);
        result = QString::fromLatin1(mantissa) + u'E' + QString::number(leadExponent);
    }
    if (d.negative)
        result.prepend(u'-');
    return result;
}

int roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding mode rounds halves to even
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(r);
}

} // namespace quor
