/*
 * Table-driven tests fix the expected behaviour of two identity-number helpers: which 18-character
 * resident IDs pass the check-digit test, and how a number is masked for display. Each _data slot
 * builds rows that its matching slot fetches and compares with the helper's result.
 */
#include "data/idnumber.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestIdNumber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkDigit_data();
    void checkDigit();
    void masked_data();
    void masked();
};

void TestIdNumber::checkDigit_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("valid");
    // Σ digit × weight mod 11 chooses among 1 0 X 9 8 7 6 5 4 3 2.
    QTest::newRow("check digit X") << u"11010519491231002X"_s << true;
    // The check letter is expected to be accepted in either letter case.
    QTest::newRow("check digit x in lower case") << u"11010519491231002x"_s << true;
    QTest::newRow("check digit 0") << u"440524188001010014"_s << true;
    QTest::newRow("check digit 2") << u"110101199003070012"_s << false;
    // Changing one digit changes the weighted sum, so the old check character no longer matches.
    QTest::newRow("one digit changed") << u"11010519491231003X"_s << false;
    QTest::newRow("X where a digit belongs") << u"1101051949123100X2"_s << false;
    QTest::newRow("17 characters") << u"11010519491231002"_s << false;
    QTest::newRow("19 characters") << u"11010519491231002X1"_s << false;
    // Full-width digits must not be read as their ASCII counterparts, so this row is refused.
    QTest::newRow("full-width digits") << u"１１０１０５１９４９１２３１００２Ｘ"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TestIdNumber::checkDigit()
{
    QFETCH(QString, number);
    QFETCH(bool, valid);
    QCOMPARE(quor::isValidResidentId(number), valid);
}

void TestIdNumber::masked_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("masked");
    // These rows fix the masking rule: blanks are trimmed, then the first four and last four
    // characters are kept and everything between becomes a star. So 18 characters give 10 stars,
    // the trimmed nine-character row gives one star, and eight characters are starred completely.
    QTest::newRow("resident ID") << u"11010519491231002X"_s << u"1101**********002X"_s;
    QTest::newRow("blanks around") << u" E12345678 "_s << u"E123*5678"_s;
    QTest::newRow("eight characters: nothing shown") << u"12345678"_s << u"********"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestIdNumber::masked()
{
    QFETCH(QString, number);
    QFETCH(QString, masked);
    QCOMPARE(quor::maskedIdNumber(number), masked);
}

QTEST_GUILESS_MAIN(TestIdNumber)
#include "tst_idnumber.moc"
