/*
 * Tests the basic parameter dialog, each test on a fresh folder so saved values never leak between
 * them. runParaSet calls ShowParaSet with a dialog runner that shows the dialog, lets the test
 * drive it, rejects it if it is still open, and reports both the dialog result and the saved flag
 * ShowParaSet returns. Most tests then compare the TPara row, read with paraRow or GetDataBySQL,
 * with what was typed, and check which messages FakeMessages recorded. Table-driven cases take
 * their rows from the matching _data functions.
 */
#include "stats/ui/frmparaset.h"
#include "stats/ui/statscommands.h"

#include "common/ui/dialogrunner.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// Every column of the TPara row as text.
QStringList paraRow(const quor::TDM &dm)
{
    // Only the first TPara row is read; a failed query or an empty table gives a one-entry list.
    QSqlQuery query(dm.ADOLocal());
    if (!query.exec(u"select * from TPara"_s) || !query.next())
        return {u"unreadable"_s};
    QStringList values;
    // Each value carries its column name, so a mismatch shows which parameter changed.
    for (int i = 0; i < query.record().count(); ++i)
        values.append(query.record().fieldName(i) + u'=' + query.value(i).toString());
    return values;
}

// Replaces the text of a line edit the way a user does (Chinese comes in
// through the input method, as an insertion).
void retype(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    // Select all and Delete clear the text through key events, as a user would, before the new
    // text is inserted at the start.
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->home(false);
    edit->insert(text);
}

// Runs the parameter dialog with "drive" acting on it; the dialog's result.
int runParaSet(quor::Session &session, const std::function<void(QDialog &)> &drive, bool *saved = nullptr)
{
    // Stays -1 if no dialog reached the runner.
    int result = -1;
    quor::ScopedDialogRunner runner{[&](QDialog &dialog) {
        dialog.show();
        drive(dialog);
        // A drive that leaves the dialog open, such as a failed check, still ends by rejecting it,
        // so the modal run finishes.
        if (dialog.isVisible())
            dialog.reject();
        result = dialog.result();
        return result;
    }};
    // The returned bool is true when the dialog saved.
    const bool ok = quor::ShowParaSet(session, nullptr);
    if (saved)
        *saved = ok;
    return result;
}

} // namespace

class TestParaSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyControlPresent();
    void untouchedStoresNothing_data();
    void untouchedStoresNothing();
    void enterInCompanyNameSaves();
    void checksKeepDialogOpen_data();
    void checksKeepDialogOpen();
    void presets_data();
    void presets();
    void upDownShowsMillimetres();
    void commandReloadsEvenWhenCancelled();
};

void TestParaSet::everyControlPresent()
{
    TestFolder tf;
    setParameters(tf, {{u"TopPos"_s, 7}, {u"PrintDays"_s, 3}, {u"JJUnit"_s, u"吨"_s}, {u"StepTitleGrid"_s, 4.5}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    quor::TfrmParaSet dialog(session);
    // The dialog is built directly here, not through ShowParaSet, so the stored form is loaded and
    // handed to it by hand.
    dialog.setForm(quor::loadParaForm(session.dm).value());
    dialog.show();
    QCOMPARE(dialog.windowTitle(), u"基本参数设置"_s);
    for (const QString &name : {u"EditEntName"_s, u"EditBillHeight"_s, u"EditTopPos"_s, u"EditParagraph"_s,
                                u"EditpaperWidth"_s, u"EditStepTitleGrid"_s})
        QVERIFY2(dialog.findChild<QLineEdit *>(name), qPrintable(name));
    const QList<std::pair<QString, int>> lists = {{u"cmbPrintDays"_s, 4},  {u"cmbJJUnit"_s, 5},
                                                  {u"cmbShowFloat"_s, 2},  {u"cmbSHowXH"_s, 3},
                                                  {u"cmbNameOnTitle"_s, 2}, {u"cmbPrintOrientation"_s, 2}};
    for (const auto &[name, count] : lists) {
        auto *box = dialog.findChild<QComboBox *>(name);
        QVERIFY2(box, qPrintable(name));
        // PrintDays offers four modes, indexes 0 to 3; the unit list offers five entries.
        QCOMPARE(box->count(), count);
    }
    QVERIFY(dialog.findChild<QComboBox *>(u"cmbJJUnit"_s)->isEditable());
    QVERIFY(!dialog.findChild<QComboBox *>(u"cmbPrintDays"_s)->isEditable());
    QVERIFY(dialog.findChild<QSpinBox *>(u"UpDown1"_s));
    QVERIFY(dialog.findChild<QLabel *>(u"Label12"_s));
    QCOMPARE(dialog.findChild<QPushButton *>(u"cmdSH"_s)->text(), u"保存(&S)"_s);
    QCOMPARE(dialog.findChild<QPushButton *>(u"cmdCancel"_s)->text(), u"取消(&X)"_s);
    QCOMPARE(dialog.findChild<QPushButton *>(u"btnStdHeight"_s)->text(), u"标准高度"_s);
    QCOMPARE(dialog.findChild<QPushButton *>(u"btnA4Width"_s)->text(), u"A4宽度"_s);
    // The stored values, as the user meets them.
    QCOMPARE(dialog.findChild<QLineEdit *>(u"EditTopPos"_s)->text(), u"7"_s);
    // TopPos 7 is shown as 7 × 2.54 = 17.78 millimetres.
    QCOMPARE(dialog.findChild<QLabel *>(u"Label12"_s)->text(), u"合 17.78 毫米"_s);
    // PrintDays 3 selects the fourth mode, the piece-work one whose unit checksKeepDialogOpen
    // requires.
    QCOMPARE(dialog.findChild<QComboBox *>(u"cmbPrintDays"_s)->currentIndex(), 3);
    QCOMPARE(dialog.findChild<QComboBox *>(u"cmbJJUnit"_s)->currentText(), u"吨"_s);
    // Hidden, but its value travels with the form.
    QVERIFY(!dialog.findChild<QLineEdit *>(u"EditStepTitleGrid"_s)->isVisible());
    // The hidden field's value converts back to the 4.5 millimetres stored.
    QCOMPARE(quor::millimetres(dialog.form().stepTitleGrid), 4.5);
}

void TestParaSet::untouchedStoresNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape key") << true;
}

void TestParaSet::untouchedStoresNothing()
{
    QFETCH(bool, escape);
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const QStringList before = paraRow(session.dm);
    // Starts true so the check below proves ShowParaSet reported no save.
    bool saved = true;
    const int result = runParaSet(
        session,
        [escape](QDialog &d) {
            if (escape)
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                QTest::mouseClick(d.findChild<QPushButton *>(u"cmdCancel"_s), Qt::LeftButton);
        },
        &saved);
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(!saved);
    // Comparing the whole row catches any column written on cancel.
    QCOMPARE(paraRow(session.dm), before);
    QVERIFY(messages.texts().isEmpty());
}

void TestParaSet::enterInCompanyNameSaves()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    bool saved = false;
    runParaSet(
        session,
        [](QDialog &d) {
            auto *name = d.findChild<QLineEdit *>(u"EditEntName"_s);
            // The spaces around the name are typed on purpose: the stored name is trimmed, while
            // the quote is kept as typed.
            retype(name, u"  O'Brien 工贸 "_s);
            // Return in the name field saves without a click on cmdSH.
            QTest::keyClick(name, Qt::Key_Return);
        },
        &saved);
    QVERIFY(saved);
    QCOMPARE(session.dm.GetDataBySQL(u"Select EntName from TPara"_s).value, u"O'Brien 工贸"_s);
    // The session state takes the new name as well as the table.
    QCOMPARE(session.state.entName, u"O'Brien 工贸"_s);
    // The rest of the form goes back as it was loaded.
    QCOMPARE(session.dm.GetDataBySQL(u"Select JJUnit from TPara"_s).value, u"件"_s);
    // 296.78 is the untouched default, the same value the A4 height preset gives.
    QCOMPARE(session.dm.GetDataBySQL(u"Select BillHeight from TPara"_s).value, u"296.78"_s);
    QVERIFY(messages.texts().isEmpty());
}

void TestParaSet::checksKeepDialogOpen_data()
{
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("message");
    // A blank height counts as below the 43 millimetre minimum.
    QTest::newRow("blank height") << u""_s << 0 << u""_s << u"工资条的最小高度为43毫米！"_s;
    QTest::newRow("height 42.99") << u"42.99"_s << 0 << u""_s << u"工资条的最小高度为43毫米！"_s;
    // Mode 3 is other piece-work; a unit made only of spaces counts as none.
    QTest::newRow("piece-work without unit") << u"100.00"_s << 3 << u"  "_s << u"您选择了其他计件，请指定计件单位！"_s;
}

void TestParaSet::checksKeepDialogOpen()
{
    QFETCH(QString, height);
    QFETCH(int, mode);
    QFETCH(QString, unit);
    QFETCH(QString, message);
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    const QStringList before = paraRow(session.dm);
    bool stayedOpen = false;
    runParaSet(session, [&](QDialog &d) {
        retype(d.findChild<QLineEdit *>(u"EditBillHeight"_s), height);
        d.findChild<QComboBox *>(u"cmbPrintDays"_s)->setCurrentIndex(mode);
        d.findChild<QComboBox *>(u"cmbJJUnit"_s)->setCurrentText(unit);
        QTest::mouseClick(d.findChild<QPushButton *>(u"cmdSH"_s), Qt::LeftButton);
        // Read right after the click, before runParaSet rejects the dialog that stayed open.
        stayedOpen = d.isVisible();
    });
    QVERIFY(stayedOpen);
    // Exactly one message is shown, the one for the failed check.
    QCOMPARE(messages.messages(), QStringList{message});
    QCOMPARE(paraRow(session.dm), before);
}

void TestParaSet::presets_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::newRow("A4 height") << u"mnuHeightA4"_s << u"EditBillHeight"_s << 296.78;
    QTest::newRow("A5 height") << u"mnuHeightA5"_s << u"EditBillHeight"_s << 209.85;
    QTest::newRow("B5 height") << u"mnuHeightB5"_s << u"EditBillHeight"_s << 256.80;
    QTest::newRow("A4 width") << u"btnA4Width"_s << u"EditpaperWidth"_s << 210.0;
}

void TestParaSet::presets()
{
    QFETCH(QString, action);
    QFETCH(QString, field);
    QFETCH(double, value);
    TestFolder tf;
    // Height and width start at 100 so each preset visibly changes the stored value.
    setParameters(tf, {{u"BillHeight"_s, 100}, {u"PageWidth"_s, 100}});
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    bool saved = false;
    QString shown;
    runParaSet(
        session,
        [&](QDialog &d) {
            // btnA4Width is a button; the height presets are not, so they are looked up as actions
            // of the menu.
            if (auto *button = d.findChild<QPushButton *>(action)) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                // The menu of "标准高度" holds the height presets.
                QMenu *menu = d.findChild<QPushButton *>(u"btnStdHeight"_s)->menu();
                QAction *preset = menu->findChild<QAction *>(action);
                QVERIFY(menu->actions().contains(preset));
                preset->trigger();
            }
            shown = d.findChild<QLineEdit *>(field)->text().trimmed();
            QTest::mouseClick(d.findChild<QPushButton *>(u"cmdSH"_s), Qt::LeftButton);
        },
        &saved);
    QVERIFY(saved);
    // The field shows the preset with two decimals, 210.0 as 210.00 for example, and the same
    // number is saved.
    QCOMPARE(shown, QString::number(value, 'f', 2));
    // Width presets land in PageWidth, height presets in BillHeight.
    const QString column = field == "EditBillHeight"_L1 ? u"BillHeight"_s : u"PageWidth"_s;
    QCOMPARE(session.dm.GetDataBySQL(u"Select "_s + column + u" from TPara"_s).value.toDouble(), value);
}

void TestParaSet::upDownShowsMillimetres()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    bool saved = false;
    QStringList labels;
    runParaSet(
        session,
        [&](QDialog &d) {
            auto *upDown = d.findChild<QSpinBox *>(u"UpDown1"_s);
            auto *label = d.findChild<QLabel *>(u"Label12"_s);
            // Default label, TopPos 2: 2 × 2.54 = 5.08.
            labels << label->text();
            // Stepping down leaves the label at 5.08, so the spin box goes no lower than 2.
            upDown->stepDown();
            labels << label->text();
            upDown->setValue(19);
            // 19 stepped up twice stops at 20, shown as 20 × 2.54 = 50.80 and copied into
            // EditTopPos.
            upDown->stepUp();
            upDown->stepUp();
            labels << label->text() << d.findChild<QLineEdit *>(u"EditTopPos"_s)->text();
            QTest::mouseClick(d.findChild<QPushButton *>(u"cmdSH"_s), Qt::LeftButton);
        },
        &saved);
    QVERIFY(saved);
    QCOMPARE(labels, (QStringList{u"合 5.08 毫米"_s, u"合 5.08 毫米"_s, u"合 50.80 毫米"_s, u"20"_s}));
    // Saving stores the spin box value through the TopPos field.
    QCOMPARE(session.dm.GetDataBySQL(u"Select TopPos from TPara"_s).value, u"20"_s);
}

void TestParaSet::commandReloadsEvenWhenCancelled()
{
    TestFolder tf;
    FakeMessages messages;
    quor::Session session(tf.folder(), messages);
    QWidget window;
    // An empty WageListView is enough for the parameters command to be enabled.
    quor::StatsCommands commands(session, [] { return quor::WageListView{}; }, &window);
    QVERIFY(commands.parameters()->isEnabled());
    QSignalSpy changed(&commands, &quor::StatsCommands::parametersChanged);
    bool opened = false;
    quor::ScopedDialogRunner runner{[&opened](QDialog &d) {
        opened = qobject_cast<quor::TfrmParaSet *>(&d) != nullptr;
        // Rejecting plays the user cancelling.
        return int(QDialog::Rejected);
    }};
    commands.parameters()->trigger();
    QVERIFY(opened);
    // parametersChanged fires once even on cancel, so listeners reload after the dialog whether or
    // not anything was saved.
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestParaSet)
#include "tst_paraset.moc"
