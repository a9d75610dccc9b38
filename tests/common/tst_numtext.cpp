/*
 * Table-driven checks of quor's number text helpers: reading user text into a double,
 * fixed-decimal formatting that rounds halves away from zero at the decimal value the number
 * prints as, the same rounding given as a scaled integer, general display text, and
 * round-half-to-even to int. formatFixed and fixedScaled are checked against each other: the
 * formatted digits with the point removed must equal the scaled integer whenever they fit in 18
 * digits, and fixedScaled must be empty otherwise. This holds for the fixed rows and for 30000
 * seeded random values.
 */
#include "common/numtext.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <random>

using namespace Qt::Literals::StringLiterals;

// Each _data slot supplies the rows for the slot of the same name without that suffix.
class TestNumText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readNumberText_data();
    void readNumberText();
    void formatFixed_data();
    void formatFixed();
    void fixedScaledMatchesText();
    void numberText_data();
    void numberText();
    void roundHalfEven_data();
    void roundHalfEven();
};

void TestNumText::readNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("value");

    // Empty text, blanks only and a lone point all read as zero rather than as invalid.
    QTest::newRow("empty is zero") << u""_s << true << 0.0;
    QTest::newRow("blanks only are zero") << u"   "_s << true << 0.0;
    QTest::newRow("lone point") << u"."_s << true << 0.0;
    QTest::newRow("point zero") << u".0"_s << true << 0.0;
    QTest::newRow("final point dropped") << u"12."_s << true << 12.0;
    // Blanks are removed anywhere in the text before parsing, so " 1 234.5 " reads as 1234.5.
    QTest::newRow("blanks inside removed") << u" 1 234.5 "_s << true << 1234.5;
    QTest::newRow("mask blanks") << u"  45.  "_s << true << 45.0;
    QTest::newRow("negative") << u"-5.00"_s << true << -5.0;
    QTest::newRow("leading point") << u".5"_s << true << 0.5;
    // An exponent is accepted, but 1e999 overflows and is rejected, as is the word inf.
    QTest::newRow("exponent") << u"1e3"_s << true << 1000.0;
    QTest::newRow("minus alone") << u"-"_s << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
    QTest::newRow("letters") << u"12abc"_s << false << 0.0;
    QTest::newRow("comma") << u"1,5"_s << false << 0.0;
    QTest::newRow("inf word") << u"inf"_s << false << 0.0;
    QTest::newRow("overflow") << u"1e999"_s << false << 0.0;
    // Only ASCII digits are accepted.
    QTest::newRow("full-width digits") << u"１２"_s << false << 0.0;
}

void TestNumText::readNumberText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, value);
    const std::optional<double> result = quor::readNumberText(text);
    QCOMPARE(result.has_value(), valid);
    // The value column is compared only for valid rows.
    if (valid)
        QCOMPARE(*result, value);
}

void TestNumText::formatFixed_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::newRow("half up whole") << 512.5 << 0 << u"513"_s;
    // In binary, 2.675 is slightly below 2.675, yet the expected text is 2.68. Rounding follows
    // the decimal the user sees, not the exact binary value.
    QTest::newRow("binary 2.675 as the user sees it") << 2.675 << 2 << u"2.68"_s;
    QTest::newRow("binary 1.005") << 1.005 << 2 << u"1.01"_s;
    QTest::newRow("negative half away from zero") << -0.5 << 0 << u"-1"_s;
    QTest::newRow("negative 2.675") << -2.675 << 2 << u"-2.68"_s;
    QTest::newRow("below half") << 12.49 << 0 << u"12"_s;
    QTest::newRow("12.56 whole") << 12.56 << 0 << u"13"_s;
    QTest::newRow("zero two places") << 0.0 << 2 << u"0.00"_s;
    // -0.004 rounds to zero at two places and loses its sign, like negative zero below.
    QTest::newRow("tiny negative has no sign") << -0.004 << 2 << u"0.00"_s;
    QTest::newRow("negative zero") << -0.0 << 0 << u"0"_s;
    // 9.995 at two places carries into a new digit to the left of the point: 10.00.
    QTest::newRow("carry into new digit") << 9.995 << 2 << u"10.00"_s;
    QTest::newRow("carry whole") << 999.5 << 0 << u"1000"_s;
    QTest::newRow("small value") << 0.045 << 2 << u"0.05"_s;
    QTest::newRow("far below a cent") << 1e-9 << 2 << u"0.00"_s;
    QTest::newRow("large") << 999999999.0 << 2 << u"999999999.00"_s;
    QTest::newRow("sum of tenths") << (0.1 + 0.2) << 2 << u"0.30"_s;
    // 1e20 is written out in full, 21 digits, with no exponent.
    QTest::newRow("huge has no exponent") << 1e20 << 0 << u"100000000000000000000"_s;
}

void TestNumText::formatFixed()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(quor::formatFixed(value, decimals), expected);
    // The same figure as a whole number of the last place, while one holds it.
    QString digits = expected;
    // For example, "-2.68" becomes "-268" here.
    digits.remove(u'.');
    const std::optional<qint64> scaled = quor::fixedScaled(value, decimals);
    // Subtracting the bool leaves the minus sign out of the 18-digit limit.
    // "100000000000000000000" has 21 digits, so fixedScaled must be empty for that row.
    if (digits.size() - digits.startsWith(u'-') <= 18)
        QCOMPARE(scaled, std::optional<qint64>(digits.toLongLong()));
    else
        QVERIFY(!scaled);
}

// Amounts of whole cents, of tenths of a cent, and any double: the whole
// number is the text's digits however it is found.
void TestNumText::fixedScaledMatchesText()
{
    // A fixed seed makes every run check the same values.
    std::mt19937_64 random(3);
    std::uniform_int_distribution<long long> cents(-2'000'000'000'000'000, 2'000'000'000'000'000);
    std::uniform_real_distribution<double> any(-1e7, 1e7);
    for (int i = 0; i < 30000; ++i) {
        // Shifting right by 0 to 49 bits spreads magnitudes from about 2e18 down to zero. Shift 0
        // keeps values up to 2e18, while shift 40 leaves at most about 1.8e6.
        const long long n = cents(random) >> (random() % 50);
        // i % 3 picks whole cents (n / 100), tenths of a cent (n / 1000) or any double in ±1e7.
        const double value = i % 3 == 0 ? double(n) / 100.0 : i % 3 == 1 ? double(n) / 1000.0 : any(random);
        for (int decimals : {0, 2}) {
            QString digits = quor::formatFixed(value, decimals);
            digits.remove(u'.');
            const std::optional<qint64> scaled = quor::fixedScaled(value, decimals);
            if (digits.size() - digits.startsWith(u'-') > 18)
                QVERIFY(!scaled);
            else if (scaled != std::optional<qint64>(digits.toLongLong()))
                QFAIL(qPrintable(QString::number(value, 'g', 17) + u" at "_s + QString::number(decimals) + u": "_s
                                 + QString::number(scaled.value_or(-1)) + u", written "_s + digits));
        }
    }
}

void TestNumText::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole") << 5000.0 << u"5000"_s;
    QTest::newRow("decimals") << 296.78 << u"296.78"_s;
    QTest::newRow("binary noise hidden") << (0.1 + 0.2) << u"0.3"_s;
    QTest::newRow("negative") << -5.5 << u"-5.5"_s;
    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("small fixed") << 0.00001 << u"0.00001"_s;
    // 0.00001 stays in fixed notation but 0.0000015 switches to scientific notation with a capital
    // E.
    QTest::newRow("smaller is scientific") << 0.0000015 << u"1.5E-6"_s;
    QTest::newRow("fifteen digits") << 123456789012345.0 << u"123456789012345"_s;
    // Sixteen significant digits become scientific notation rounded to 15 digits.
    QTest::newRow("sixteen digits scientific") << 1234567890123456.0 << u"1.23456789012346E15"_s;
    QTest::newRow("large limit") << 999999999.0 << u"999999999"_s;
    QTest::newRow("thirds") << (1.0 / 3.0) << u"0.333333333333333"_s;
}

void TestNumText::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(quor::numberText(value), expected);
}

void TestNumText::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("half to even down") << 2.5 << 2;
    QTest::newRow("half to even up") << 3.5 << 4;
    // 5000.5 goes to the even 5000, while 5000.51 lies above the half and goes to 5001.
    QTest::newRow("threshold half") << 5000.5 << 5000;
    QTest::newRow("above half") << 5000.51 << 5001;
    QTest::newRow("negative half") << -2.5 << -2;
    // NaN gives 0.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestNumText::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(quor::roundHalfEven(value), expected);
}

QTEST_GUILESS_MAIN(TestNumText)
#include "tst_numtext.moc"
