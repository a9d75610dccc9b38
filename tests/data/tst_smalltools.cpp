/*
 * Tests the small helpers around a program folder. The job-title dictionary is read from and
 * written to a text file, gathered from every month's stored records, and reported as failed when
 * it cannot be written. A skin is chosen by number, copied over the active skin file and handed to
 * an apply callback. Each shipped skin's style sheet is applied to a small window whose text and
 * background colours must keep a contrast ratio of at least 4.5. Each test builds its own
 * TestFolder, and the skin check sets the application-wide style sheet before clearing it again.
 */
#include "data/jobtitles.h"
#include "data/session.h"
#include "data/skins.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Reads a whole file for comparison. A file that cannot be opened gives an empty array, so a
// missing file fails the comparison rather than stopping the test.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The contrast ratio of two colours as the accessibility guidelines define it.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance: each channel in 0..1 is linearised, by a plain division below the
    // 0.03928 knee and by the power curve above it. The three channels are then weighted, green
    // heaviest, so white gives 1 and black 0.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter over the darker, each with 0.05 added. The ratio runs from 1 for equal colours
    // to 21 for white on black: (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

class TestSmallTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void jobTitlesWithoutFile();
    void jobTitlesRoundTrip();
    void collectJobTitles();
    void jobTitlesSaveFailure();
    void chooseSkin_data();
    void chooseSkin();
    void skinCommand();
    void shippedSkins_data();
    void shippedSkins();
};

void TestSmallTools::jobTitlesWithoutFile()
{
    // A folder without the dictionary file reads as an empty list of titles, not as a failure.
    TestFolder tf(TestFolder::WithoutDatabase);
    QCOMPARE(quor::loadJobTitles(tf.folder()), QString());
}

void TestSmallTools::jobTitlesRoundTrip()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    // A dictionary written on Windows: GBK, CR LF, under another letter case.
    QVERIFY(tf.write(u"zw.txt"_s, QByteArray::fromHex("beadc0ed0d0ad6f7b9dc0d0a"))); // 经理, 主管
    // The file is found whatever the letter case of its name. Its CR LF line ends come back as
    // single line breaks, with none after the last title.
    QCOMPARE(quor::loadJobTitles(tf.folder()), u"经理\n主管"_s);

    QVERIFY(quor::saveJobTitles(tf.folder(), u"经理\n主管\n出纳"_s));
    QCOMPARE(QDir(tf.path(u"."_s)).entryList(QDir::Files), QStringList{u"zw.txt"_s}); // replaced, not doubled
    QCOMPARE(quor::loadJobTitles(tf.folder()), u"经理\n主管\n出纳"_s);
    // The saved file is read back under yet another letter case. It is now UTF-8 with CR LF after
    // every title, the last one included, so a file that was GBK is rewritten in a different
    // encoding.
    QCOMPARE(fileBytes(tf.path(u"ZW.Txt"_s)), u"经理\r\n主管\r\n出纳\r\n"_s.toUtf8());
}

void TestSmallTools::collectJobTitles()
{
    TestFolder tf;
    // Seven titles in one month: a duplicate, a blank, an empty text and a Latin title, so that
    // dropping, merging and ordering are all exercised.
    for (const char *title : {"总经理", "出纳", " ", "", "出纳", "会计", "Manager"})
        addRecord(tf, {.month = u"202601"_s, .name = u"x"_s, .fields = {{u"ZWName"_s, QString::fromUtf8(title)}}});
    // The second month adds a record with no title and a title found in no other month, so the
    // list must span months.
    addRecord(tf, {.month = u"202602"_s, .name = u"y"_s});
    addRecord(tf, {.month = u"202602"_s, .name = u"y"_s, .fields = {{u"ZWName"_s, u"保管员"_s}}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const std::optional<QStringList> titles = quor::collectJobTitles(session.dm);
    QVERIFY(titles);
    // Each once, over all months, blanks left out.
    // Pinyin order puts Chinese before Latin, as Chinese collation does.
    QCOMPARE(*titles, (QStringList{u"保管员"_s, u"出纳"_s, u"会计"_s, u"总经理"_s, u"Manager"_s}));
}

void TestSmallTools::jobTitlesSaveFailure()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    // With a directory at the file's path, the write fails without depending on file permissions.
    QVERIFY(QDir().mkpath(tf.path(u"ZW.Txt"_s))); // a folder where the file should be
    QVERIFY(!quor::saveJobTitles(tf.folder(), u"经理"_s));
}

void TestSmallTools::chooseSkin_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("copied");
    // Numbers 2 and 5 name skin files that exist, written below under different letter cases. Skin
    // 3 has no file, and 0 and 6 lie outside 1 to 5, so these three must leave the active skin
    // untouched.
    QTest::newRow("夜色 (2)") << 2 << true;
    QTest::newRow("柔和旧苹果界面 (5)") << 5 << true;
    QTest::newRow("missing skin file (3)") << 3 << false;
    QTest::newRow("out of range (6)") << 6 << false;
    QTest::newRow("out of range (0)") << 0 << false;
}

void TestSmallTools::chooseSkin()
{
    QFETCH(int, number);
    QFETCH(bool, copied);
    TestFolder tf(TestFolder::WithoutDatabase);
    // skin.skn is the active skin. Skin2 and SKIN5 are the candidates, the second with its name
    // and extension in upper case.
    QVERIFY(tf.write(u"rpt/skin.skn"_s, "QWidget { color: black; }"));
    QVERIFY(tf.write(u"rpt/Skin2.skn"_s, "/* 夜色 */ QWidget { color: white; }"));
    QVERIFY(tf.write(u"rpt/SKIN5.SKN"_s, "/* 5 */"));

    QCOMPARE(quor::chooseSkin(tf.folder(), number), copied);
    // On failure the active file keeps its black sheet. On success it holds the chosen skin's
    // bytes exactly.
    const QByteArray expected = !copied ? QByteArray("QWidget { color: black; }")
        : number == 2                   ? QByteArray("/* 夜色 */ QWidget { color: white; }")
                                        : QByteArray("/* 5 */");
    QCOMPARE(fileBytes(tf.path(u"rpt/skin.skn"_s)), expected);
    QCOMPARE(quor::activeSkin(tf.folder()), std::optional<QString>(QString::fromUtf8(expected)));
    // Only the three written files exist, so choosing a skin copies over the active file and never
    // adds a second one under another case.
    QCOMPARE(QDir(tf.path(u"rpt"_s)).entryList(QDir::Files).size(), 3);
}

void TestSmallTools::skinCommand()
{
    TestFolder tf(TestFolder::WithoutDatabase);
    QVERIFY(tf.write(u"RPT/Skin4.skn"_s, "/* 绿草 */"));
    FakeMessages messages;
    QStringList applied;
    const auto apply = [&applied](const QString &sheet) { applied.append(sheet); };
    // Skin 4 exists under an upper-case folder name. The command copies it, passes its text to the
    // apply callback and says that some colours change only after a restart.
    QVERIFY(quor::runSkinChoice(tf.folder(), 4, messages, apply));
    QCOMPARE(applied, QStringList{u"/* 绿草 */"_s});
    QCOMPARE(messages.texts(), QStringList{u"部分色彩重新启动本软件后生效！"_s});

    messages.clear();
    // Skin 1 has no file, so the command returns false, shows a copy error and never calls apply.
    // The active skin, read here under another letter case, still holds skin 4.
    QVERIFY(!quor::runSkinChoice(tf.folder(), 1, messages, apply));
    QCOMPARE(applied.size(), 1);
    QCOMPARE(messages.texts(), QStringList{u"复制文件发生错误！"_s});
    QCOMPARE(fileBytes(tf.path(u"RPT/Skin.Skn"_s)), QByteArray("/* 绿草 */"));
}

void TestSmallTools::shippedSkins_data()
{
    QTest::addColumn<int>("number");
    const QStringList names = quor::skinNames();
    // The five shipped names are fixed here in order, because each data row's number is its
    // position plus one.
    QCOMPARE(names, (QStringList{u"沙漠"_s, u"夜色"_s, u"蓝天"_s, u"绿草"_s, u"柔和旧苹果界面"_s}));
    for (int n = 1; n <= names.size(); ++n)
        QTest::newRow(qPrintable(names.at(n - 1))) << n;
}

void TestSmallTools::shippedSkins()
{
    QFETCH(int, number);
    const QString file = QStringLiteral(QUOR_RPT_DIR) + u"/Skin"_s + QString::number(number) + u".skn"_s;
    const QByteArray sheet = fileBytes(file);
    QVERIFY2(!sheet.isEmpty(), qPrintable(file));

    // Any Qt warning about the style sheet fails the test, so a sheet Qt cannot parse is caught as
    // well as one that reads badly.
    QTest::failOnWarning(QRegularExpression(u"stylesheet|style sheet"_s, QRegularExpression::CaseInsensitiveOption));
    qApp->setStyleSheet(QString::fromUtf8(sheet));
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(u"工资条制作打印软件"_s);
    auto *edit = new QLineEdit(u"基本工资"_s);
    auto *button = new QPushButton(u"保存(&S)"_s);
    auto *table = new QTableWidget(2, 2);
    layout->addWidget(label);
    layout->addWidget(edit);
    layout->addWidget(button);
    layout->addWidget(table);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Text stays readable on every surface the skin paints.
    // A gradient is checked at each of its stops.
    const auto check = [](const char *what, const QColor &fg, const QBrush &bg) {
        // A plain brush gives one surface. A gradient replaces it with the colour of every stop,
        // because the text may sit over any of them.
        QList<QColor> surfaces{bg.color()};
        if (bg.gradient()) {
            surfaces.clear();
            for (const QGradientStop &stop : bg.gradient()->stops())
                surfaces.append(stop.second);
        }
        for (const QColor &surface : std::as_const(surfaces)) {
            const double ratio = contrast(fg, surface);
            // 4.5 is the least ratio accepted. For example, #777777 on white gives about 4.48 and
            // fails.
            QVERIFY2(ratio >= 4.5, qPrintable(u"%1: %2 on %3 has contrast %4"_s.arg(QString::fromLatin1(what),
                                                                                   fg.name(), surface.name())
                                                  .arg(ratio, 0, 'f', 2)));
        }
    };
    check("label", label->palette().color(QPalette::WindowText), label->palette().brush(QPalette::Window));
    check("edit", edit->palette().color(QPalette::Text), edit->palette().brush(QPalette::Base));
    check("button", button->palette().color(QPalette::ButtonText), button->palette().brush(QPalette::Button));
    check("table", table->palette().color(QPalette::Text), table->palette().brush(QPalette::Base));
    // Alternate rows and the selection paint their own backgrounds, so they are checked with the
    // text drawn over them.
    check("table rows", table->palette().color(QPalette::Text), table->palette().brush(QPalette::AlternateBase));
    check("selection", table->palette().color(QPalette::HighlightedText),
          table->palette().brush(QPalette::Highlight));
    qApp->setStyleSheet(QString());
}

QTEST_MAIN(TestSmallTools)
#include "tst_smalltools.moc"
