#include "exchange/cellformat.h"

#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <charconv>

#include <cmath>

using namespace Qt::Literals::StringLiterals;
using quor::DateKind;

// Numbers and dates of spreadsheet cells as text.
class TestCellFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numberText_data();
    void numberText();
    void formatKinds_data();
    void formatKinds();
    void serials_data();
    void serials();
    void numberTextOfManyValues();
};

void TestCellFormat::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0.0 << u"0"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    QTest::newRow("whole") << 3500.0 << u"3500"_s;
    QTest::newRow("11-digit mobile") << 13812345678.0 << u"13812345678"_s;
    QTest::newRow("16-digit account") << 6222021234567890.0 << u"6222021234567890"_s;
    QTest::newRow("above 2^53 every digit the double holds") << 9007199254740993.0 << u"9007199254740992"_s;
    QTest::newRow("1e20 without exponent") << 1e20 << u"100000000000000000000"_s;
    QTest::newRow("negative whole") << -42.0 << u"-42"_s;
    QTest::newRow("two decimals") << 4200.25 << u"4200.25"_s;
    QTest::newRow("binary noise rounded at 15 digits") << 0.1 + 0.2 << u"0.3"_s;
    QTest::newRow("a third") << 1.0 / 3 << u"0.333333333333333"_s;
    QTest::newRow("tiny without exponent") << 1.5e-7 << u"0.00000015"_s;
    QTest::newRow("rounding carries into a whole number") << 2.9999999999999996 << u"3"_s;
    QTest::newRow("large with decimals") << 123456789012.345 << u"123456789012.345"_s;
    QTest::newRow("negative decimal") << -0.125 << u"-0.125"_s;
}

void TestCellFormat::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(quor::cellNumberText(value), expected);
}

void TestCellFormat::formatKinds_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<DateKind>("kind");

    QTest::newRow("General") << u"General"_s << DateKind::None;
    QTest::newRow("two decimals") << u"0.00"_s << DateKind::None;
    QTest::newRow("thousands") << u"#,##0.00_);[Red](#,##0.00)"_s << DateKind::None;
    QTest::newRow("quoted unit with d and y inside") << u"0\"day\"\"yen\""_s << DateKind::None;
    QTest::newRow("escaped letters") << u"0\\d"_s << DateKind::None;
    QTest::newRow("ISO date") << u"yyyy-mm-dd"_s << DateKind::Date;
    QTest::newRow("Chinese date with locale") << u"[$-804]yyyy\"年\"m\"月\"d\"日\""_s << DateKind::Date;
    QTest::newRow("month and year only") << u"mmm-yy"_s << DateKind::Date;
    QTest::newRow("minutes are no month") << u"h:mm"_s << DateKind::Time;
    QTest::newRow("elapsed hours") << u"[h]:mm:ss"_s << DateKind::Time;
    QTest::newRow("Chinese noon marker") << u"上午/下午h\"时\"mm\"分\""_s << DateKind::Time;
    QTest::newRow("date and time") << u"yyyy/m/d h:mm"_s << DateKind::DateTime;
    QTest::newRow("colour and condition sections") << u"[Red][<=100]0;0.00"_s << DateKind::None;
    QTest::newRow("only the first section counts") << u"0;yyyy"_s << DateKind::None;
}

void TestCellFormat::formatKinds()
{
    QFETCH(QString, code);
    QFETCH(DateKind, kind);
    QCOMPARE(quor::dateKindOfFormat(code), kind);
}

void TestCellFormat::serials_data()
{
    QTest::addColumn<double>("serial");
    QTest::addColumn<DateKind>("kind");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("expected");

    QTest::newRow("a date") << 45322.0 << DateKind::Date << false << u"2024-01-31"_s;
    QTest::newRow("first day") << 1.0 << DateKind::Date << false << u"1900-01-01"_s;
    QTest::newRow("before the false leap day") << 59.0 << DateKind::Date << false << u"1900-02-28"_s;
    QTest::newRow("after it") << 61.0 << DateKind::Date << false << u"1900-03-01"_s;
    QTest::newRow("1904 system") << 1.0 << DateKind::Date << true << u"1904-01-02"_s;
    QTest::newRow("time rounded to the second") << 0.354340277 << DateKind::Time << false << u"08:30:15"_s;
    QTest::newRow("just before midnight rounds into the next day")
        << 45322.999999999 << DateKind::DateTime << false << u"2024-02-01 00:00:00"_s;
    QTest::newRow("negative is no date") << -1.0 << DateKind::Date << false << u"-1"_s;
    QTest::newRow("past 9999 is no date") << 3000000.0 << DateKind::Date << false << u"3000000"_s;
}

void TestCellFormat::serials()
{
    QFETCH(double, serial);
    QFETCH(DateKind, kind);
    QFETCH(bool, date1904);
    QFETCH(QString, expected);
    QCOMPARE(quor::dateSerialText(serial, kind, date1904), expected);
}

// Whatever path a value takes: plain positional digits, at most 15 of them
// significant, reading back as the value when its shortest form has no more;
// then the cell carries that value.
void TestCellFormat::numberTextOfManyValues()
{
    QRandomGenerator random(20261213);
    const quor::NumberFormats formats;
    for (int i = 0; i < 20000; ++i) {
        const int decimals = int(random.bounded(6));
        const double scale = std::pow(10.0, double(random.bounded(-8, 16)));
        double value = std::round(random.generateDouble() * scale * std::pow(10.0, decimals)) / std::pow(10.0, decimals);
        if (i % 3 == 0)
            value = random.generateDouble() * scale; // full-precision noise
        if (i % 2 == 0)
            value = -value;
        const QString text = quor::cellNumberText(value);
        QVERIFY2(!text.contains(u'e') && !text.contains(u'E'), qPrintable(text));
        int significant = 0;
        bool leading = true;
        for (QChar c : text) {
            if (!c.isDigit())
                continue;
            leading = leading && c == u'0';
            significant += leading ? 0 : 1;
        }
        QVERIFY2(significant <= 15, qPrintable(text));
        char shortest[64];
        const char *end = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific).ptr;
        const qsizetype shortestDigits = std::count_if(static_cast<const char *>(shortest), std::find(static_cast<const char *>(shortest), end, 'e'),
                                                       [](char c) { return c >= '0' && c <= '9'; });
        const double back = text.toDouble();
        if (shortestDigits <= 15)
            QVERIFY2(back == value, qPrintable(text));
        else
            QVERIFY2(std::fabs(back - value) <= std::fabs(value) * 1e-14, qPrintable(text));
        // The number a cell carries is the one its text reads as, to the last bit.
        const quor::NumberCell cell = formats.cell(value, 0);
        QCOMPARE(cell.text, text);
        QVERIFY2(cell.number || shortestDigits > 15, qPrintable(text));
        if (cell.number)
            QVERIFY2(std::bit_cast<quint64>(*cell.number) == std::bit_cast<quint64>(*quor::parsePlainNumber(text)),
                     qPrintable(text));
    }
}

QTEST_GUILESS_MAIN(TestCellFormat)
#include "tst_cellformat.moc"
