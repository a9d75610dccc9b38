/*
 * Implements the calc sub-command: it evaluates one formula with TCalcExpress and prints the value
 * in the shortest decimal text that reads back to exactly the same long double. formatValue tries
 * 1 to 18 significant digits in scientific notation and keeps the first that strtold_l in the C
 * locale returns unchanged. It then rewrites those digits as a plain decimal for exponents -5 to
 * 17, or as d.dddE±x outside that range.
 */
#include "calccommand.h"


#include "calc/calcexpress.h"

#include <charconv>
#include <cmath>
#include <locale.h>
#include <stdlib.h>
#include <string>
#include <string_view>

using namespace Qt::Literals::StringLiterals;

namespace quor::cli {

namespace {

// Exit 1 when the formula itself is faulty (hasError is set after the throw), 2 when it was
// accepted but failed while evaluating.
constexpr int ExitFormulaError = 1;
constexpr int ExitEvaluationError = 2;
constexpr int MaxDigits = 18;

// As the evaluator reads a literal: "." whatever the C locale, and a denormal
// comes back as its value (std::from_chars refuses it).
long double readBack(const char *text)
{
    // Built once per process and never freed, so every read-back uses '.' as the decimal point
    // whatever locale the program runs in.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtold_l(text, nullptr, cLocale);
}

} // namespace

QString formatValue(long double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? u"NAN"_s : (value < 0 ? u"-INF"_s : u"INF"_s);
    if (value == 0)
        return u"0"_s; // also -0

    // d.ddde±x with as few digits as read back to the same value.
    char buffer[64];
    char *end = buffer;
    char *const last = buffer + sizeof buffer - 1; // room for the terminator
    // Example: 125 gives "1e+02" (reads 100) and "1.2e+02" (reads 120) before "1.25e+02" matches
    // at three digits. If no count up to MaxDigits matches, the 18-digit text of the last pass
    // stays in the buffer.
    for (int digits = 1; digits <= MaxDigits; ++digits) {
        end = std::to_chars(buffer, last, value, std::chars_format::scientific, digits - 1).ptr;
        *end = '\0';
        if (readBack(buffer) == value)
            break;
    }
    const std::string_view text(buffer, std::size_t(end - buffer));
    const std::size_t ePos = text.find('e');
    const bool negative = text.front() == '-';
    std::string digits;
    // Collects the mantissa digits without sign or point; "-1.25e+02" gives "125".
    for (char c : text.substr(negative ? 1 : 0, ePos - (negative ? 1 : 0))) {
        if (c != '.')
            digits += c;
    }
    // Trailing zeros are dropped, keeping at least one digit so that a single "0" mantissa still
    // prints.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    // The exponent starts after 'e', skipping an explicit '+', which from_chars does not accept;
    // "e+02" gives 2, "e-03" gives -3.
    std::from_chars(text.data() + ePos + (text[ePos + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

    std::string result;
    // Plain notation for exponents -5 to 17. Example: 0.00125 is "1.25e-03", so whole is -2 and
    // the result is "0.00125". 1.5e20 falls outside and prints "1.5E20".
    if (exponent >= -5 && exponent < 18) {
        const int whole = exponent + 1; // digits before the point
        if (whole <= 0) {
            result = "0." + std::string(std::size_t(-whole), '0') + digits;
        } else if (std::size_t(whole) >= digits.size()) {
            result = digits + std::string(std::size_t(whole) - digits.size(), '0');
        } else {
            // The point splits the digits: 12.5 has digits "125" and whole 2, giving "12.5".
            result = digits.substr(0, std::size_t(whole)) + '.' + digits.substr(std::size_t(whole));
        }
    } else {
        result = digits.substr(0, 1);
        if (digits.size() > 1)
            result += '.' + digits.substr(1);
        result += 'E' + std::to_string(exponent);
    }
    if (negative)
        result.insert(result.begin(), '-');
    return QString::fromLatin1(result);
}

int runCalc(const CommandContext &context, const QStringList &arguments)
{
    QStringList args = arguments;
    if (!args.isEmpty() && args.first() == "--"_L1)
        args.removeFirst(); // "calc -- FORMULA", as other tools take it
    if (args.size() != 1) {
        context.err << "quor-cli calc: expected one FORMULA\n";
        return ExitUsage;
    }

    TCalcExpress calc;
    calc.setFormula(args.first());
    try {
        context.out << formatValue(calc.Calc()) << '\n';
    } catch (const CalcError &e) {
        context.err << e.reason() << '\n';
        return calc.hasError() ? ExitFormulaError : ExitEvaluationError;
    }
    return 0;
}

} // namespace quor::cli
