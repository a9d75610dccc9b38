/*
 * Tests the Qt message helpers: the line balancing that splits long text into even lines, and the
 * message, question, input, choice and report boxes. Each dialog test first installs a
 * quor::ScopedDialogRunner, and only then calls quor::QtMessages. The runner's callback receives
 * the modal dialog, shows it and records what it displays, such as label lines, widths, fonts,
 * button texts and frame size. It then clicks, accepts or rejects and returns the dialog's result.
 * The captured values are checked only after the helper call returns, since the callback fills
 * them in during that call.
 */
#include "app/ui/qtmessages.h"

#include "common/ui/dialogrunner.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// Long note shared by the balancing and message-box cases; its first clause ends at the full-width
// comma, which is where the two-line case expects the break.
const QString kCopyNote = u"注意，需要选择复制哪个月度的工资结构，如果不选择，则采用系统默认工资结构！"_s;

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void balancedLines_data();
    void balancedLines();
    void messageBoxShowsWholeLines_data();
    void messageBoxShowsWholeLines();
    void promptShowsWholeTitle();
    void shortMessageShowsWholeTitle();
    void choiceAnswersTheButtonPressed_data();
    void choiceAnswersTheButtonPressed();
    void longReportFitsTheScreen_data();
    void longReportFitsTheScreen();
};

// Each row gives the text, a width counted in full-width character cells and the expected trimmed
// lines; an empty list selects a looser check instead of an exact comparison.
void TestMessages::balancedLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxChars");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("short text as it is") << u"存储数据发生错误！"_s << 20 << QStringList{u"存储数据发生错误！"_s};
    QTest::newRow("two even lines after a clause")
        << kCopyNote << 30
        << QStringList{u"注意，需要选择复制哪个月度的工资结构，"_s, u"如果不选择，则采用系统默认工资结构！"_s};
    // The 21 characters exceed 20 cells, so the text splits; the full stop must end the first
    // line, giving 11 and 10 characters, rather than open the second.
    QTest::newRow("no line starts with closing punctuation")
        << u"一二三四五六七八九十。一二三四五六七八九十"_s << 20
        << QStringList{u"一二三四五六七八九十。"_s, u"一二三四五六七八九十"_s};
    QTest::newRow("given line breaks kept") << u"第一行\n第二行"_s << 20 << QStringList{u"第一行"_s, u"第二行"_s};
    // An empty expected list: the exact split of this mixed text is not fixed, only that it breaks
    // and keeps the path whole on one line.
    QTest::newRow("words stay whole") << u"无法打开文件 C:\\Data\\Salary.xls 请检查"_s << 16 << QStringList();
}

void TestMessages::balancedLines()
{
    QFETCH(QString, text);
    QFETCH(int, maxChars);
    QFETCH(QStringList, lines);
    // A font in which every character has the same advance keeps the case exact.
    QFont font(u"monospace"_s);
    font.setStyleHint(QFont::TypeWriter);
    const QFontMetrics metrics(font);
    // Width of one full-width character; maxChars of them gives the pixel width passed to
    // balancedLines, e.g. 30 cells for the copy note.
    const int unit = metrics.horizontalAdvance(u"工"_s);
    QStringList got = quor::balancedLines(text, metrics, unit * maxChars).split(u'\n');
    // Trimmed so that spaces left at a break between words do not count in the comparison.
    for (QString &line : got)
        line = line.trimmed();
    if (lines.isEmpty()) {
        // The break falls between the words, never inside the path.
        QVERIFY(got.size() > 1);
        QVERIFY(std::any_of(got.cbegin(), got.cend(), [](const QString &line) {
            return line.contains(u"C:\\Data\\Salary.xls"_s);
        }));
        return;
    }
    QCOMPARE(got, lines);
}

void TestMessages::messageBoxShowsWholeLines_data()
{
    QTest::addColumn<bool>("question");
    QTest::newRow("message") << false;
    QTest::newRow("question") << true;
}

void TestMessages::messageBoxShowsWholeLines()
{
    QFETCH(bool, question);
    QStringList shown;
    int labelWidth = 0;
    QFontMetrics metrics(QApplication::font());
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        dialog.show();
        // The text label is found by the object name QMessageBox gives it.
        auto *label = dialog.findChild<QLabel *>(u"qt_msgbox_label"_s);
        shown = label->text().split(u'\n');
        labelWidth = label->contentsRect().width();
        // The label's own metrics, not the application font used to initialise the variable,
        // measure the lines below.
        metrics = label->fontMetrics();
        auto &box = static_cast<QMessageBox &>(dialog);
        // Yes answers the question case and Ok the plain message; the callback returns the box's
        // result after the click.
        box.button(question ? QMessageBox::Yes : QMessageBox::Ok)->click();
        return box.result();
    });
    quor::QtMessages messages;
    if (question)
        QVERIFY(messages.askYesNo(kCopyNote, quor::MessageIcon::Warning)); // closed without No: goes on
    else
        messages.showMessage(kCopyNote, quor::MessageIcon::Information);
    // Each line fits the label as it is, so the box wraps nothing by itself,
    // and no line holds only the last word.
    QCOMPARE(shown.join(QString()), kCopyNote);
    for (const QString &line : std::as_const(shown)) {
        // A line wider than the label's contents would be wrapped again by the box, breaking the
        // balance.
        QVERIFY2(metrics.horizontalAdvance(line) <= labelWidth, qPrintable(line));
        // More than four characters per line rules out a short trailing line.
        QVERIFY2(line.size() > 4, qPrintable(line));
    }
}

// The input dialog must be at least as wide as its title in bold plus 4 × 24 pixels; the runner
// replaces the default 202604 with 202605 and accepts, and inputText returns that value.
void TestMessages::promptShowsWholeTitle()
{
    const QString title = u"请输入新的工资发放月度"_s;
    int width = 0;
    QFont titleFont;
    QString shownTitle;
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        dialog.show();
        width = dialog.width();
        titleFont = dialog.font();
        shownTitle = dialog.windowTitle();
        static_cast<QInputDialog &>(dialog).setTextValue(u"202605"_s);
        dialog.accept();
        return dialog.result();
    });
    quor::QtMessages messages;
    QCOMPARE(messages.inputText(title, u"请输入新的工资发放月度："_s, u"202604"_s), std::optional(u"202605"_s));
    QCOMPARE(shownTitle, title);
    // The frame draws the title in bold beside its icon and three buttons.
    titleFont.setBold(true);
    // E.g. a bold title 200 pixels wide needs a dialog of at least 296 pixels.
    QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 24,
             qPrintable(QString::number(width) + u" "_s + QString::number(QFontMetrics(titleFont).horizontalAdvance(title))));
}

// "保存数据发生错误！" alone made a box too narrow for the program's name in its frame.
void TestMessages::shortMessageShowsWholeTitle()
{
    // The application name is the text expected in each box's frame, so even a box for a short
    // message must fit it in bold plus 96 pixels.
    QApplication::setApplicationName(u"岚舟工资条打印软件"_s);
    const QString title = QApplication::applicationName();
    QList<int> widths;
    QFont titleFont;
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        dialog.show();
        widths.append(dialog.width());
        titleFont = dialog.font();
        // Rejecting closes both the message and the question; their results are not checked here.
        dialog.reject();
        return dialog.result();
    });
    quor::QtMessages qt;
    // The calls go through the Messages base-class reference rather than the QtMessages object.
    quor::Messages &messages = qt;
    messages.showMessage(u"保存数据发生错误！"_s);
    messages.askYesNo(u"删除？"_s);
    titleFont.setBold(true);
    // One width per box: showMessage and askYesNo each opened one dialog.
    QCOMPARE(widths.size(), 2);
    for (int width : std::as_const(widths))
        QVERIFY2(width >= QFontMetrics(titleFont).horizontalAdvance(title) + 4 * 24, qPrintable(QString::number(width)));
}

void TestMessages::choiceAnswersTheButtonPressed_data()
{
    QTest::addColumn<int>("pressed"); // -1: Escape
    QTest::addColumn<int>("expected");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("second") << 1 << 1;
    QTest::newRow("last") << 2 << 2;
    // Escape gives the index of the last button, 2.
    QTest::newRow("escape: the last, which does nothing") << -1 << 2;
}

void TestMessages::choiceAnswersTheButtonPressed()
{
    QFETCH(int, pressed);
    QFETCH(int, expected);
    const QStringList buttons{u"打开文件"_s, u"打开所在文件夹"_s, u"关闭"_s};
    QStringList shown;
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        dialog.show();
        auto *box = qobject_cast<QMessageBox *>(&dialog);
        for (QAbstractButton *button : box->buttons())
            shown.append(button->text());
        if (pressed < 0) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            // Buttons are matched by text, since the box may order them differently from the list;
            // the sorted comparison below checks only that all three appear.
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == buttons.at(pressed))
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        return dialog.result();
    });
    quor::QtMessages messages;
    // askChoice returns the index in buttons of the one pressed.
    QCOMPARE(messages.askChoice(u"已保存到：\n/home/a/工资明细_202611.xlsx"_s, buttons), expected);
    std::sort(shown.begin(), shown.end());
    QStringList sortedButtons = buttons;
    std::sort(sortedButtons.begin(), sortedButtons.end());
    QCOMPARE(shown, sortedButtons);
}

void TestMessages::longReportFitsTheScreen_data()
{
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("pressYes");
    // With no lines the box still opens with its OK button.
    QTest::newRow("no lines") << 0 << QString() << true;
    QTest::newRow("500 dropped rows") << 500 << QString() << true;
    QTest::newRow("question answered yes") << 500 << u"是否继续导入？"_s << true;
    QTest::newRow("question answered no") << 40 << u"是否继续导入？"_s << false;
}

// With up to 500 lines the report box must stay within the screen's available geometry, and the
// button pressed must lie inside the dialog.
void TestMessages::longReportFitsTheScreen()
{
    QFETCH(int, lineCount);
    QFETCH(QString, question);
    QFETCH(bool, pressYes);
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
        lines.append(u"第 %1 行：基本工资 “五千” 不是数字，未导入"_s.arg(i + 2));
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    bool fits = false;
    bool pressed = false;
    quor::ScopedDialogRunner runner([&](QDialog &dialog) {
        dialog.show();
        const QRect frame = dialog.frameGeometry();
        fits = frame.height() <= screen.height() && frame.width() <= screen.width();
        // 确定 closes a plain report; a question is answered by 是(&Y) or 否(&N) according to
        // pressYes.
        QString wanted = question.isEmpty() ? u"确定"_s : (pressYes ? u"是(&Y)"_s : u"否(&N)"_s);
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            // A button counts only if visible and its rectangle, moved into dialog coordinates by
            // its parent's position, lies within the dialog's rect.
            if (button->text() == wanted && button->isVisible()
                && dialog.rect().contains(button->geometry().translated(button->parentWidget()->pos()))) {
                QTest::mouseClick(button, Qt::LeftButton);
                pressed = true;
            }
        }
        return dialog.result();
    });
    quor::QtMessages messages;
    if (question.isEmpty()) {
        messages.showReport(u"共导入 56 条记录，%1 行未导入："_s.arg(lineCount), lines, quor::MessageIcon::Warning);
    } else {
        QCOMPARE(messages.askReport(u"以下公式单元格没有保存计算结果："_s, lines, question), pressYes);
    }
    QVERIFY(fits);
    QVERIFY(pressed); // the button was on the box
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
