/*
 * Copies the help pages from the source tree's help folder into a temporary folder once, installs
 * the F1 key on the application, and then drives the help window through quor::openHelp, its
 * browser and its contents list. The tests cover each listed topic's text, the start page's links,
 * and the page mapped to each window name. They also cover F1 from a dialog named like a program
 * window, a folder without pages, and the Chinese texts loaded by setUpDesktop. cleanup closes
 * help windows after each test so the next openHelp starts without one.
 */
#include "app/ui/desktop.h"
#include "app/ui/helpwindow.h"

#include "support/testfolder.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QListWidget>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

// The help window over the shipped pages, F1 in the program's windows and the
// Chinese texts of Qt's own dialogs.
class TestHelpWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void opensEveryTopic_data();
    void opensEveryTopic();
    void startPageLinksEveryTopic();
    void everyWindowPageExists();
    void f1OpensTheWindowsPage_data();
    void f1OpensTheWindowsPage();
    void missingPageIsSaid();
    void standardDialogsSpeakChinese();

private:
    // Made without a database; initTestCase fills its Help folder, which every test except
    // missingPageIsSaid reads.
    TestFolder m_tf{TestFolder::WithoutDatabase};
};

void TestHelpWindow::initTestCase()
{
    const QDir source(QStringLiteral(QUOR_HELP_DIR));
    QVERIFY(QDir().mkpath(m_tf.path(u"Help"_s)));
    for (const QString &name : source.entryList(QDir::Files))
        QVERIFY(QFile::copy(source.filePath(name), m_tf.path(u"Help/"_s + name)));
    // Given the same folder, so F1 in f1OpensTheWindowsPage opens pages from the copied Help
    // folder.
    quor::installHelpKey(*qApp, m_tf.folder());
}

void TestHelpWindow::cleanup()
{
    // One help window serves every call; each test starts without it.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<quor::HelpWindow *>(widget))
            widget->close();
    }
    // Delivers pending deferred deletions, so a window that deletes itself on close is gone before
    // the next test looks through topLevelWidgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestHelpWindow::opensEveryTopic_data()
{
    // Each topic with what a newcomer looks for on its page.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("start") << u"VelGZ.htm"_s << QStringList{u"增加月度"_s, u"F1"_s};
    QTest::newRow("first month") << u"FirstMonth.htm"_s << QStringList{u"[&个税]"_s, u"全角"_s, u"（［基本工资］＋［岗位工资］）"_s, u"个税规则"_s};
    QTest::newRow("records and import") << u"Records.htm"_s << QStringList{u"对应设定"_s, u"合计行"_s, u"对应关系"_s};
    QTest::newRow("recompute and close") << u"Recalc.htm"_s << QStringList{u"--through-year"_s, u"需重新计算"_s, u"结账"_s, u"取消结账"_s};
    QTest::newRow("tax") << u"Tax.htm"_s << QStringList{u"[&累计个税]"_s, u"累计预扣法"_s, u"专项附加扣除"_s, u"申报表"_s};
    QTest::newRow("printing") << u"Printing.htm"_s << QStringList{u"工资单"_s, u"POS工资条"_s};
    QTest::newRow("mail") << u"Mail.htm"_s
                          << QStringList{u"smtp.qq.com"_s, u"smtp.163.com"_s, u"465"_s, u"587"_s, u"STARTTLS"_s,
                                         u"授权码"_s, u"企业邮箱"_s};
    QTest::newRow("statistics and export") << u"Statistics.htm"_s << QStringList{u"发送Excel"_s, u"文档"_s};
    QTest::newRow("backup") << u"Backup.htm"_s << QStringList{u"数据库备份"_s, u"数据库还原"_s, u"~/.local/share/quor"_s};
    QTest::newRow("quor-cli") << u"Cli.htm"_s << QStringList{u"quor-cli --help"_s, u"backup"_s};
}

void TestHelpWindow::opensEveryTopic()
{
    QFETCH(QString, page);
    QFETCH(QStringList, answers);
    // The page must be one of helpTopics, whose title the contents list is then expected to show.
    const auto topic = std::find_if(quor::helpTopics().cbegin(), quor::helpTopics().cend(),
                                    [&](const quor::HelpTopic &t) { return t.page == page; });
    QVERIFY(topic != quor::helpTopics().cend());
    quor::HelpWindow *window = quor::openHelp(m_tf.folder(), page);
    QVERIFY(window->isVisible());
    QCOMPARE(window->currentPage(), page);
    const QString text = window->browser()->toPlainText();
    // Each answer is searched in the plain text; the failure message names the page and the
    // missing answer.
    for (const QString &answer : answers)
        QVERIFY2(text.contains(answer), qPrintable(page + u": "_s + answer));
    // The contents list stands on the page shown.
    const auto *contents = window->findChild<QListWidget *>(u"lstContents"_s);
    QCOMPARE(contents->currentItem()->text(), topic->title);
    // The same window serves the next call.
    QCOMPARE(quor::openHelp(m_tf.folder(), u"VelGZ.htm"_s), window);
    QCOMPARE(window->currentPage(), u"VelGZ.htm"_s);
}

void TestHelpWindow::startPageLinksEveryTopic()
{
    quor::HelpWindow *window = quor::openHelp(m_tf.folder());
    QCOMPARE(window->currentPage(), u"VelGZ.htm"_s);
    const QString html = window->browser()->toHtml();
    // mid(1) skips the first topic; every other topic's page must appear as an href in the start
    // page's HTML.
    for (const quor::HelpTopic &topic : quor::helpTopics().mid(1)) {
        QVERIFY2(html.contains(u"href=\""_s + topic.page), qPrintable(topic.page));
        // A link stays in the window.
        Q_EMIT window->browser()->anchorClicked(QUrl(topic.page));
        QCOMPARE(window->currentPage(), topic.page);
        // Going back to the start page before the next link makes every click start from the same
        // page.
        Q_EMIT window->browser()->anchorClicked(QUrl(u"VelGZ.htm"_s));
    }
}

void TestHelpWindow::everyWindowPageExists()
{
    // Object names passed to helpPageFor; each mapped page must exist among the copied files, and
    // a failure names both window and page.
    const QStringList windows{u"TfrmMainGZT"_s,   u"TfrmGZBaseSet"_s,    u"TfrmGZDetailEdit"_s, u"TfrmExcelLoadIn"_s,
                              u"TfrmGSBaseSet"_s, u"TfrmZXKCSet"_s,      u"TfrmPrintSetup"_s,   u"TfrmPosPrint"_s,
                              u"TfrmEleEleGZBill"_s, u"TfrmGZTJ"_s,      u"TfrmReBulid"_s};
    for (const QString &name : windows) {
        const QString page = quor::helpPageFor(name);
        QVERIFY2(QFile::exists(m_tf.path(u"Help/"_s + page)), qPrintable(name + u" → "_s + page));
    }
}

void TestHelpWindow::f1OpensTheWindowsPage_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("page");
    QTest::newRow("mail dialog") << u"TfrmEleEleGZBill"_s << u"Mail.htm"_s;
    QTest::newRow("import dialog") << u"TfrmExcelLoadIn"_s << u"Records.htm"_s;
    QTest::newRow("tax rules") << u"TfrmGSBaseSet"_s << u"Tax.htm"_s;
    QTest::newRow("main window: the start page") << u"TfrmMainGZT"_s << u"VelGZ.htm"_s;
}

void TestHelpWindow::f1OpensTheWindowsPage()
{
    QFETCH(QString, window);
    QFETCH(QString, page);
    // A plain QDialog carries only the window's object name; F1 in its focused field must still
    // pick the page for that name.
    QDialog dialog;
    dialog.setObjectName(window);
    auto *field = new QTextBrowser(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_F1);
    quor::HelpWindow *help = nullptr;
    // The help window opens as a separate top-level widget; the last HelpWindow found is taken.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<quor::HelpWindow *>(widget))
            help = candidate;
    }
    QVERIFY(help);
    QVERIFY(help->isVisible());
    QCOMPARE(help->currentPage(), page);
    help->close();
}

void TestHelpWindow::missingPageIsSaid()
{
    // A folder of its own without the copied pages, so showPage cannot find the file.
    TestFolder empty(TestFolder::WithoutDatabase);
    quor::HelpWindow window(empty.folder());
    // showPage reports the failure with false yet fills the browser with text naming the page.
    QVERIFY(!window.showPage(u"Mail.htm"_s));
    QVERIFY(window.browser()->toPlainText().contains(u"Mail.htm"_s));
    QVERIFY(window.browser()->toPlainText().contains(u"不存在"_s));
}

void TestHelpWindow::standardDialogsSpeakChinese()
{
    // Skipped when Qt's Chinese translation file is absent, since the comparisons below depend on
    // it.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + u"/qtbase_zh_CN.qm"_s))
        QSKIP("qt6-translations-l10n is not installed");
    quor::setUpDesktop(*qApp);
    // Texts of the file chooser and the standard buttons as Qt's dialogs show them.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), u"查找范围："_s);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"取消"_s);
    // The long date format shows the default locale is Chinese after setUpDesktop.
    QCOMPARE(QLocale().toString(QDate(2026, 11, 30), QLocale::LongFormat), u"2026年11月30日星期一"_s);
}

QTEST_MAIN(TestHelpWindow)
#include "tst_helpwindow.moc"
