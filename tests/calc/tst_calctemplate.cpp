// A record's formula is evaluated by writing its operands into the text and
// parsing it; the template parses once and must give exactly what the written
// text gives: the same value to the last bit, or the same error.
#include "calc/calctemplate.h"
#include "common/numtext.h"

#include <QTest>

#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Result
{
    bool ok = false;
    long double value = 0;
    QString error;
    bool operator==(const Result &) const = default;
};

template<typename F>
Result resultOf(F &&evaluate)
{
    Result r;
    try {
        r.value = evaluate();
        r.ok = true;
    } catch (const quor::CalcError &e) {
        r.error = e.reason();
    }
    return r;
}

QString show(const Result &r)
{
    return r.ok ? QString::number(double(r.value), 'g', 21) : u"error "_s + r.error;
}

// The text around "[x]" operands, split as the calculation splits it.
QStringList piecesOf(const QString &formula)
{
    return formula.split(u"[x]"_s);
}

} // namespace

class TestCalcTemplate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsWrittenText_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("usable"); // whether it may skip the text at all
        QTest::newRow("sum") << u"([x]+[x])*0.08"_s << true;
        QTest::newRow("difference of a negative") << u"[x]-[x]"_s << true;
        QTest::newRow("leading operand squared") << u"[x]^2"_s << true;
        QTest::newRow("operand after parenthesis squared") << u"([x]^2)"_s << true;
        QTest::newRow("power of an operand") << u"2^[x]"_s << true;
        QTest::newRow("times minus operand") << u"3*-[x]"_s << true;
        QTest::newRow("double minus") << u"1--[x]"_s << true;
        QTest::newRow("function") << u"abs([x])+sqrt([x])"_s << true;
        QTest::newRow("division") << u"[x]/[x]"_s << true;
        QTest::newRow("blanks") << u"  [x] * ( [x] ) "_s << true;
        QTest::newRow("full-width operators") << u"（[x]＋[x]）×２"_s << true;
        QTest::newRow("undefined name beside") << u"[x]+rate"_s << true;
        QTest::newRow("constant only") << u"100*0.5"_s << true;
        QTest::newRow("no operands, broken") << u"100*"_s << true;
        QTest::newRow("unbalanced") << u"([x]+1"_s << true;
        QTest::newRow("minus that begins a literal") << u"-[x]^2"_s << false;
        QTest::newRow("minus after parenthesis") << u"(-[x])^2"_s << false;
        QTest::newRow("minus after blank parenthesis") << u"( - [x])"_s << true;
        QTest::newRow("digit after") << u"[x]5"_s << false;
        QTest::newRow("full-width digit after") << u"[x]５"_s << false;
        QTest::newRow("point after") << u"[x].5"_s << false;
        QTest::newRow("exponent after") << u"[x]e2"_s << false;
        QTest::newRow("operands side by side") << u"[x][x]"_s << false;
        QTest::newRow("exponent sign before") << u"1e-[x]"_s << false;
        QTest::newRow("letter before") << u"sin[x]"_s << false;
    }

    void sameAsWrittenText()
    {
        QFETCH(QString, formula);
        QFETCH(bool, usable);
        const QStringList pieces = piecesOf(formula);
        quor::TCalcTemplate calc(pieces);
        QCOMPARE(calc.usable(), usable);
        // Operands as the calculation writes them, from item values: some
        // that round, a tiny negative that writes "0.00", and random amounts.
        const QList<double> samples{0, -0.5, 1234.56, -3, 2, 0.01, -1000000.25, 99999999999.99, 2.675, -0.004,
                                    1e-9, 123456789.125};
        std::mt19937 random(7);
        std::uniform_real_distribution<double> amount(-2e6, 2e6);
        for (int run = 0; run < 200; ++run) {
            QStringList operands;
            QList<qint64> cents;
            for (qsizetype i = 1; i < pieces.size(); ++i) {
                const double value = run % 2 ? samples.at(qsizetype(random() % samples.size())) : amount(random);
                operands.append(quor::formatFixed(value, 2));
                cents.append(*quor::fixedScaled(value, 2));
            }
            const QString text = calc.text(operands);
            quor::TCalcExpress written;
            written.setFormula(text);
            const Result expected = resultOf([&] { return written.Calc(); });
            const Result actual = resultOf([&] { return calc.Calc(operands); });
            if (!(actual == expected))
                QFAIL(qPrintable(text + u": "_s + show(actual) + u", as text "_s + show(expected)));
            // From the hundredths, without the text: the same, or nothing where
            // the text must be written.
            std::optional<long double> fromCents;
            const Result byCents = resultOf([&] {
                fromCents = calc.CalcCents(cents);
                return fromCents.value_or(0);
            });
            QCOMPARE(fromCents.has_value() || !byCents.ok, usable);
            if (usable && !(byCents == expected))
                QFAIL(qPrintable(text + u" from hundredths: "_s + show(byCents) + u", as text "_s + show(expected)));
        }
    }

    // A text too long for the parser fails as that text does, however short
    // the formula around the operands.
    void longTextFailsAsText()
    {
        QStringList pieces{QString()};
        for (int i = 0; i < 60; ++i)
            pieces.append(u"+"_s);
        pieces.last().clear();
        quor::TCalcTemplate calc(pieces);
        QStringList operands(60, QString(80, u'9'));
        QVERIFY(calc.text(operands).size() > quor::TCalcExpress::MaxFormulaLength);
        const Result actual = resultOf([&] { return calc.Calc(operands); });
        QVERIFY(!actual.ok);
        const Result shortOnes = resultOf([&] { return calc.Calc(QStringList(60, u"1.00"_s)); });
        QVERIFY(shortOnes.ok);
        QCOMPARE(double(shortOnes.value), 60.0);
        // From hundredths the length is that of the text they would write;
        // a formula too long to name its operands is written always.
        QVERIFY(!quor::TCalcTemplate({QString(4080, u' '), u"+"_s, QString()}).CalcCents(QList<qint64>{1, 2}));
        quor::TCalcTemplate padded({QString(4060, u' '), u"+"_s, QString()});
        QCOMPARE(double(padded.CalcCents(QList<qint64>{100, 250}).value_or(0)), 3.5);
        QVERIFY(!padded.CalcCents(QList<qint64>(2, 999'999'999'999'999'999)).has_value());
    }
};

QTEST_APPLESS_MAIN(TestCalcTemplate)
#include "tst_calctemplate.moc"
