/*
 * Exercises loading and saving of the TPara parameter row. Each test seeds the row with
 * setParameters in a throwaway TestFolder and opens a Session on it. It then drives loadParaForm,
 * saveParaForm and the pure text helpers. Loading turns stored numbers into the strings and choice
 * indices the form holds, with fallbacks for NULL or out-of-range values. Saving validates the
 * form, writes TPara, and on success updates both session.state and the cached dsPara row.
 * FakeMessages records every message, so each test can assert exactly which texts the user would
 * see.
 */
#include "data/parameters.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

// Registered so ParaSave values can travel through a QTest data column in save_data and be read
// back with QFETCH.
Q_DECLARE_METATYPE(quor::ParaSave)

class TestParameters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadShipped();
    void loadFallbacks();
    void save_data();
    void save();
    void saveStoresEveryControl();
    void storeFailure();
    void texts();
};

void TestParameters::loadShipped()
{
    TestFolder tf;
    // Numeric columns come back as text with two decimals: 209.85 stays "209.85", while 1.5 and
    // 190 become "1.50" and "190.00". Integer columns load unchanged.
    setParameters(tf, {{u"EntName"_s, u"测试公司"_s}, {u"BillHeight"_s, 209.85}, {u"TopPos"_s, 5}, {u"PrintDays"_s, 3},
                       {u"JJUnit"_s, u"套"_s}, {u"ShowXH"_s, 2}, {u"NameOnTitle"_s, 1}, {u"PrintOrientation"_s, 1},
                       {u"Paragraph"_s, 1.5}, {u"PageWidth"_s, 190}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::ParaForm form = quor::loadParaForm(session.dm).value();
    QCOMPARE(form.entName, u"测试公司"_s);
    QCOMPARE(form.billHeight, u"209.85"_s);
    QCOMPARE(form.topPos, 5);
    QCOMPARE(form.printDays, 3);
    QCOMPARE(form.jjUnit, u"套"_s);
    QCOMPARE(form.showXH, 2);
    QCOMPARE(form.nameOnTitle, 1);
    QCOMPARE(form.printOrientation, 1);
    QCOMPARE(form.paragraph, u"1.50"_s);
    QCOMPARE(form.pageWidth, u"190.00"_s);
}

void TestParameters::loadFallbacks()
{
    TestFolder tf;
    // The text and size columns are NULL, and ShowFloat 7 and ShowXH -1 lie outside their choice
    // lists, so each of these fields must fall back.
    setParameters(tf, {{u"EntName"_s, QVariant()}, {u"BillHeight"_s, QVariant()}, {u"PageWidth"_s, QVariant()},
                       {u"TopPos"_s, QVariant()}, {u"Paragraph"_s, QVariant()}, {u"StepTitleGrid"_s, QVariant()},
                       {u"PrintDays"_s, QVariant()}, {u"ShowFloat"_s, 7}, {u"ShowXH"_s, -1}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const quor::ParaForm form = quor::loadParaForm(session.dm).value();
    QCOMPARE(form.entName, QString());
    // A NULL height falls back to "296.78", the same text heightPreset gives for A4, and a NULL
    // width falls back to "210.00", the text a4WidthText returns. A NULL TopPos gives 2, while the
    // other NULL numbers read as zero.
    QCOMPARE(form.billHeight, u"296.78"_s);
    QCOMPARE(form.pageWidth, u"210.00"_s);
    QCOMPARE(form.topPos, 2);
    QCOMPARE(form.paragraph, u"0.00"_s);
    QCOMPARE(form.stepTitleGrid, u"0.00"_s);
    QCOMPARE(form.printDays, 0);
    QCOMPARE(form.showFloat, 0); // no such list entry
    // The negative ShowXH also reads as 0.
    QCOMPARE(form.showXH, 0);
}

// Each row gives the edited form fields, the expected ParaSave with its single message, and the
// text TPara must hold afterwards. The stored columns are blank for refused rows, because save()
// then only checks that the seeded values survive.
void TestParameters::save_data()
{
    QTest::addColumn<QString>("entName");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("printDays");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("width");
    QTest::addColumn<quor::ParaSave>("result");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QString>("storedUnit");
    QTest::addColumn<QString>("storedHeight");
    QTest::addColumn<QString>("storedWidth");

    const QString tooSmall = u"工资条的最小高度为43毫米！"_s;
    const QString noUnit = u"您选择了其他计件，请指定计件单位！"_s;
    const QString none;
    const auto saved = quor::ParaSave::Saved;
    // A height of blanks and a dot parses as 0 mm, so it fails the minimum-height check with the
    // same message as a too-small number.
    QTest::newRow("blank height refused") << u"A"_s << u"   .  "_s << 0 << u"件"_s << u"210.00"_s
                                          << quor::ParaSave::HeightTooSmall << tooSmall << none << none << none
                                          << none;
    // 43.00 is the smallest height accepted, while 42.99 is refused. The accepted value is stored
    // without trailing zeros, as "43".
    QTest::newRow("42.99 refused") << u"A"_s << u" 42.99"_s << 0 << u"件"_s << u"210.00"_s
                                   << quor::ParaSave::HeightTooSmall << tooSmall << none << none << none << none;
    QTest::newRow("43.00 accepted") << u"A"_s << u" 43.00"_s << 0 << u"件"_s << u"210.00"_s << saved << none
                                    << u"A"_s << u"件"_s << u"43"_s << u"210"_s;
    // printDays 3 is the piece-work entry of printDaysItems, which requires a non-blank unit. Two
    // blanks count as missing.
    QTest::newRow("piece-work without unit") << u"A"_s << u"296.78"_s << 3 << u"  "_s << u"210.00"_s
                                             << quor::ParaSave::UnitMissing << noUnit << none << none << none
                                             << none;
    QTest::newRow("piece-work with 件") << u"A"_s << u"296.78"_s << 3 << u"件"_s << u"210.00"_s << saved << none
                                        << u"A"_s << u"件"_s << u"296.78"_s << u"210"_s;
    // Outside piece-work an empty unit is accepted and stored as a single blank. save() also
    // expects that blank to be written back into form.jjUnit.
    QTest::newRow("day rate without unit stores a blank") << u"A"_s << u"296.78"_s << 1 << u""_s << u"210.00"_s
                                                          << saved << none << u"A"_s << u" "_s << u"296.78"_s
                                                          << u"210"_s;
    // The width has no minimum. Blanks and a dot parse to 0 and are stored as "0", and "210.00"
    // likewise loses its decimals when stored.
    QTest::newRow("blank width stored 0.00") << u"A"_s << u"296.78"_s << 0 << u"件"_s << u"   .  "_s << saved
                                             << none << u"A"_s << u"件"_s << u"296.78"_s << u"0"_s;
    QTest::newRow("quotes stored as typed") << u"O'Brien \"华东\" 有限公司"_s << u"296.78"_s << 3 << u"m'"_s
                                            << u"210.00"_s << saved << none << u"O'Brien \"华东\" 有限公司"_s
                                            << u"m'"_s << u"296.78"_s << u"210"_s;
    // Only the company name is trimmed; the next row shows a unit keeping its leading and trailing
    // blanks.
    QTest::newRow("company name trimmed") << u"  岚舟 科技  "_s << u"296.78"_s << 0 << u"件"_s << u"210.00"_s
                                          << saved << none << u"岚舟 科技"_s << u"件"_s << u"296.78"_s << u"210"_s;
    QTest::newRow("free unit text kept with its blanks") << u"A"_s << u"296.78"_s << 3 << u" 平方米 "_s
                                                         << u"210.00"_s << saved << none << u"A"_s
                                                         << u" 平方米 "_s << u"296.78"_s << u"210"_s;
}

void TestParameters::save()
{
    QFETCH(QString, entName);
    QFETCH(QString, height);
    QFETCH(int, printDays);
    QFETCH(QString, unit);
    QFETCH(QString, width);
    QFETCH(quor::ParaSave, result);
    QFETCH(QString, message);
    QFETCH(QString, storedName);
    QFETCH(QString, storedUnit);
    QFETCH(QString, storedHeight);
    QFETCH(QString, storedWidth);

    TestFolder tf;
    // These old values differ from every row's input, so a refused save can be told apart from a
    // written one.
    setParameters(tf, {{u"EntName"_s, u"旧公司"_s}, {u"JJUnit"_s, u"吨"_s}, {u"BillHeight"_s, 100}, {u"PageWidth"_s, 200}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    // loadParameters fills session.state first, so a refused save can be shown to leave
    // state.entName at the old name.
    QVERIFY(quor::loadParameters(session.dm, session.state));
    quor::ParaForm form = quor::loadParaForm(session.dm).value();
    form.entName = entName;
    form.billHeight = height;
    form.printDays = printDays;
    form.jjUnit = unit;
    form.pageWidth = width;

    // saveParaForm takes the form by reference and may rewrite its fields, which the checks below
    // rely on.
    QCOMPARE(quor::saveParaForm(session.dm, session.state, messages, form), result);
    QCOMPARE(messages.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(form.entName, entName.trimmed()); // written back into the box in any case
    // Reads one TPara column as text. Numbers compare as their stored text, so the seeded 100
    // reads as "100".
    const auto stored = [&](const QString &column) {
        return session.dm.GetDataBySQL(u"select "_s + column + u" from TPara"_s).value;
    };
    // On refusal nothing is written: the seeded name and height remain in both the table and
    // session.state.
    if (result != quor::ParaSave::Saved) {
        QCOMPARE(stored(u"EntName"_s), u"旧公司"_s);
        QCOMPARE(stored(u"BillHeight"_s), u"100"_s);
        QCOMPARE(session.state.entName, u"旧公司"_s);
        return;
    }
    QCOMPARE(stored(u"EntName"_s), storedName);
    QCOMPARE(stored(u"JJUnit"_s), storedUnit);
    // The form's unit is replaced by what was stored, so the day-rate row with an empty unit
    // leaves a single blank in the form.
    QCOMPARE(form.jjUnit, storedUnit);
    QCOMPARE(stored(u"BillHeight"_s), storedHeight);
    QCOMPARE(stored(u"PageWidth"_s), storedWidth);
    QCOMPARE(stored(u"PrintDays"_s).toInt(), printDays);
    QCOMPARE(session.state.entName, storedName);
    // The cached parameter row shows the new values.
    QCOMPARE(session.dm.dsPara.field(u"EntName"_s)->toString(), storedName);
}

void TestParameters::saveStoresEveryControl()
{
    // Starts from the shipped TPara row and a default-constructed form, then sets every field,
    // saves and reloads, proving that each field reaches its column.
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::ParaForm form;
    form.entName = u"公司"_s;
    form.billHeight = u"256.80"_s;
    form.printDays = 2;
    form.jjUnit = u"件"_s;
    form.showFloat = 1;
    form.showXH = 2;
    form.nameOnTitle = 1;
    form.topPos = 20;
    form.paragraph = u" 12.5 "_s;
    form.pageWidth = u"148.00"_s;
    form.stepTitleGrid = u"3.25"_s;
    form.printOrientation = 1;
    QCOMPARE(quor::saveParaForm(session.dm, session.state, messages, form), quor::ParaSave::Saved);
    const quor::ParaForm again = quor::loadParaForm(session.dm).value();
    QCOMPARE(again.billHeight, u"256.80"_s);
    QCOMPARE(again.printDays, 2);
    QCOMPARE(again.showFloat, 1);
    QCOMPARE(again.showXH, 2);
    QCOMPARE(again.nameOnTitle, 1);
    QCOMPARE(again.topPos, 20);
    // The padded " 12.5 " was parsed as 12.5 on save and comes back with two decimals.
    QCOMPARE(again.paragraph, u"12.50"_s);
    QCOMPARE(again.pageWidth, u"148.00"_s);
    QCOMPARE(again.stepTitleGrid, u"3.25"_s);
    QCOMPARE(again.printOrientation, 1);
}

void TestParameters::storeFailure()
{
    TestFolder tf;
    // Makes writes to TPara fail with the given reason while reads still work, so loading succeeds
    // and only the save fails.
    refuseWrites(tf, {.table = u"TPara"_s, .why = u"read-only"_s});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QVERIFY(quor::loadParameters(session.dm, session.state));
    const QString before = session.state.entName;
    quor::ParaForm form = quor::loadParaForm(session.dm).value();
    form.entName = u"新公司"_s;
    QCOMPARE(quor::saveParaForm(session.dm, session.state, messages, form), quor::ParaSave::StoreFailed);
    QCOMPARE(messages.texts(), QStringList{u"存储数据发生错误！"_s});
    // A failed store leaves the in-memory company name untouched.
    QCOMPARE(session.state.entName, before);
}

void TestParameters::texts()
{
    // The figure in the label is 2.54 times the position: 2 gives 5.08 and 20 gives 50.80.
    QCOMPARE(quor::topPosLabel(2), u"合 5.08 毫米"_s);
    QCOMPARE(quor::topPosLabel(20), u"合 50.80 毫米"_s);
    QCOMPARE(quor::heightPreset(u"A4"_s), std::optional<QString>(u"296.78"_s));
    QCOMPARE(quor::heightPreset(u"A5"_s), std::optional<QString>(u"209.85"_s));
    QCOMPARE(quor::heightPreset(u"B5"_s), std::optional<QString>(u"256.80"_s));
    // Only the three named sizes have presets; any other name yields nullopt.
    QCOMPARE(quor::heightPreset(u"A3"_s), std::nullopt);
    QCOMPARE(quor::a4WidthText(), u"210.00"_s);
    // millimetres ignores blanks anywhere in the text before parsing, so "1 2.5" reads as 12.5. A
    // leading or trailing dot still parses.
    QCOMPARE(quor::millimetres(u" .0"_s), 0.0);
    QCOMPARE(quor::millimetres(u"12. "_s), 12.0);
    QCOMPARE(quor::millimetres(u"1 2.5"_s), 12.5);
    // There are four print-day choices. Index 3, the piece-work entry, is the one saving treats as
    // needing a unit.
    QCOMPARE(quor::printDaysItems().size(), 4);
    QCOMPARE(quor::printDaysItems().at(3), u"其他计件(最多10应发 5应扣项目)"_s);
}

QTEST_GUILESS_MAIN(TestParameters)
#include "tst_parameters.moc"
