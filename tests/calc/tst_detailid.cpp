/*
 * Opens the record editor on a fresh folder through a small Editor helper and checks the 证件类型
 * drop-down and the 证件号码 field. The tests cover what a new or stored record shows, what a save
 * writes to IDType and IDNo, which numbers raise a warning, and whether these controls fit inside
 * the dialog. The Editor owns the fake message sink, the session and the dialog, and reads the
 * stored pair back with one query. A warning about the number never stops the save in the cases
 * shown.
 */
#include "calc/ui/frmgzdetailedit.h"

#include "data/idnumber.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::TfrmGZDetailEdit;

// The ID document of a record in the record editor: 证件类型 and 证件号码,
// stored as entered, a resident ID number that is not well formed warned about.
class TestDetailId : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void savedAsEntered_data();
    void savedAsEntered();
    void storedDocumentShownAndKept_data();
    void storedDocumentShownAndKept();
    void controlsFitAndDoNotOverlap();
};

namespace {

const QString kMonth = u"202401"_s;

// Member order matters here. messages is declared before session, so it is built first and the
// session can be handed a reference to it.
struct Editor
{
    // The parameters are loaded into the session state before any dialog is built on it.
    explicit Editor(const TestFolder &tf) : session(tf.folder(), messages) { quor::loadParameters(session.dm, session.state); }

    // Each call builds a new dialog, and id −1 opens an empty record. Waiting for the window to be
    // exposed lets geometry and focus settle before a test measures or clicks.
    bool open(int id)
    {
        dialog = std::make_unique<TfrmGZDetailEdit>(session);
        if (!dialog->ReadyData(id, kMonth))
            return false;
        dialog->show();
        return QTest::qWaitForWindowExposed(dialog.get());
    }
    QComboBox *type() const { return dialog->findChild<QComboBox *>(u"cmbIDType"_s); }
    QLineEdit *number() const { return dialog->findChild<QLineEdit *>(u"EditIDNo"_s); }
    // A NULL column reads as the word NULL, so an empty stored number and a missing one come out
    // differently.
    QString stored(const QString &where = u"EmpName='张三'"_s) const
    {
        return session.dm
            .GetDataBySQL(u"select ifnull(IDType,'NULL') || '|' || ifnull(IDNo,'NULL') from TGZ where "_s + where)
            .value;
    }

    FakeMessages messages;
    quor::Session session;
    std::unique_ptr<TfrmGZDetailEdit> dialog;
};

// Returns 1 as the id, which relies on this record being the only row of a fresh folder. A null
// QVariant for type stores SQL NULL.
int insertRecord(const TestFolder &tf, const QVariant &type, const QVariant &number)
{
    addRecord(tf, {.month = kMonth, .depart = u"生产部"_s, .name = u"张三"_s,
                   .fields = {{u"IDType"_s, type}, {u"IDNo"_s, number}}});
    return 1;
}

} // namespace

void TestDetailId::init()
{
    // A fixed 9-point application font keeps the width checks from depending on the machine's
    // default font.
    QFont font = QApplication::font();
    font.setPointSize(9);
    QApplication::setFont(font);
}

void TestDetailId::savedAsEntered_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("warning"); // a part of the warning; empty for none

    // stored is the IDType|IDNo pair as saved. The number goes in as typed, with a lower-case x
    // and even a wrong check digit kept.
    QTest::newRow("valid resident number") << u"居民身份证"_s << u"11010519491231002X"_s
                                           << u"居民身份证|11010519491231002X"_s << QString();
    QTest::newRow("check digit x in lower case") << u"居民身份证"_s << u"11010519491231002x"_s
                                                 << u"居民身份证|11010519491231002x"_s << QString();
    QTest::newRow("wrong check digit: warned, still saved")
        << u"居民身份证"_s << u"110101199003070012"_s << u"居民身份证|110101199003070012"_s
        << u"[110101199003070012]不是有效的居民身份证号码（前17位应为数字，末位校验码应相符）"_s;
    // The surrounding spaces are dropped both from the stored number and from the length the
    // warning counts.
    QTest::newRow("17 digits: warned with the length")
        << u"居民身份证"_s << u" 11010519491231002 "_s << u"居民身份证|11010519491231002"_s << u"应为18位，现为17位"_s;
    QTest::newRow("passport: not checked") << u"中国护照"_s << u"E12345678"_s << u"中国护照|E12345678"_s << QString();
    QTest::newRow("foreign permanent residence card: not checked")
        << u"外国人永久居留身份证"_s << u"USA110079060002"_s << u"外国人永久居留身份证|USA110079060002"_s << QString();
    // An empty number is stored as an empty string, not NULL, and raises no warning.
    QTest::newRow("no number: nothing to warn about") << u"居民身份证"_s << QString() << u"居民身份证|"_s << QString();
}

void TestDetailId::savedAsEntered()
{
    QFETCH(QString, type);
    QFETCH(QString, number);
    QFETCH(QString, stored);
    QFETCH(QString, warning);
    TestFolder tf;
    Editor e(tf);
    QVERIFY(e.open(-1));
    // A new record starts with the resident identity card.
    QCOMPARE(e.type()->currentText(), u"居民身份证"_s);
    e.dialog->findChild<QComboBox *>(u"cmbDepart"_s)->setCurrentText(u"生产部"_s);
    e.dialog->findChild<QComboBox *>(u"cmbEmpName"_s)->setCurrentText(u"张三"_s);
    // findText returns −1 for a text the list lacks, which would clear the choice, so every row
    // here uses a listed type.
    e.type()->setCurrentIndex(e.type()->findText(type));
    e.number()->setText(number);
    QTest::mouseClick(e.dialog->findChild<QPushButton *>(u"Button1"_s), Qt::LeftButton);

    QVERIFY(e.dialog->saved());
    QCOMPARE(e.stored(), stored);
    const QStringList shown = e.messages.messages();
    // An empty warning column means no message at all. Otherwise there must be exactly one
    // message, shown with the warning icon and containing the given text.
    if (warning.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
    } else {
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(warning), qPrintable(shown.first()));
        QCOMPARE(e.messages.entries.first().icon, quor::MessageIcon::Warning);
    }

    // Opened again, the record shows what was saved.
    Editor again(tf);
    QVERIFY(again.open(1));
    QCOMPARE(again.type()->currentText(), type);
    // The reopened record shows the trimmed number, because that is the form it was stored in.
    QCOMPARE(again.number()->text(), number.trimmed());
}

void TestDetailId::storedDocumentShownAndKept_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("choices");

    // shown is the drop-down text and stored is what SaveData writes back. An empty or NULL type
    // is saved as the resident card it showed.
    QTest::newRow("a type of the list") << QVariant(u"港澳居民居住证"_s) << u"港澳居民居住证"_s
                                        << u"港澳居民居住证|H123"_s << 8;
    // A record of a database from before the ID columns, or imported without a type.
    QTest::newRow("no type: the resident identity card") << QVariant(QString()) << u"居民身份证"_s
                                                          << u"居民身份证|H123"_s << 8;
    // A null QVariant stores SQL NULL, unlike the empty string in the row above.
    QTest::newRow("NULL type") << QVariant() << u"居民身份证"_s << u"居民身份证|H123"_s << 8;
    // An imported text the list lacks stays as it is, one more choice.
    QTest::newRow("a type the list lacks") << QVariant(u"军官证"_s) << u"军官证"_s << u"军官证|H123"_s << 9;
}

void TestDetailId::storedDocumentShownAndKept()
{
    QFETCH(QVariant, type);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    QFETCH(int, choices);
    TestFolder tf;
    const int id = insertRecord(tf, type, u"H123"_s);
    Editor e(tf);
    QVERIFY(e.open(id));
    QCOMPARE(e.type()->currentText(), shown);
    QCOMPARE(e.type()->count(), choices);
    // The list's own types come first, in idDocumentTypes order, so a kept type outside the list
    // is the extra, last choice.
    for (int i = 0; i < quor::idDocumentTypes().size(); ++i)
        QCOMPARE(e.type()->itemText(i), quor::idDocumentTypes().at(i));
    QCOMPARE(e.number()->text(), u"H123"_s);
    // SaveData is called directly, with no edit, so whatever it writes comes from what was loaded
    // and shown.
    QVERIFY(e.dialog->SaveData());
    QCOMPARE(e.stored(), stored);
}

// Every control of the lower rows in the dialog, none over another, each
// label's text whole in its width.
void TestDetailId::controlsFitAndDoNotOverlap()
{
    TestFolder tf;
    Editor e(tf);
    QVERIFY(e.open(-1));
    const QRect inside = e.dialog->rect();
    QList<QWidget *> controls;
    // Only visible direct children that are labels, line edits or drop-downs are compared. Buttons
    // and other widgets are not checked.
    for (QWidget *w : e.dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisible() && (qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
            controls.append(w);
    }
    // Each ID control must be among those, lie wholly inside the dialog and overlap none of the
    // other compared controls.
    for (const QString &name : {u"lblIDType"_s, u"cmbIDType"_s, u"lblIDNo"_s, u"EditIDNo"_s}) {
        QWidget *w = e.dialog->findChild<QWidget *>(name);
        QVERIFY2(w && controls.contains(w), qPrintable(name));
        QVERIFY2(inside.contains(w->geometry()), qPrintable(name));
        for (QWidget *other : std::as_const(controls)) {
            if (other != w)
                QVERIFY2(!w->geometry().intersects(other->geometry()),
                         qPrintable(name + u" overlaps "_s + other->objectName()));
        }
    }
    for (QWidget *w : std::as_const(controls)) {
        // Every non-empty label, not only the ID ones, must have room for its whole text in the
        // current font.
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->text().isEmpty())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                     qPrintable(label->objectName()));
    }
    // The longest type is shown whole in the drop-down.
    QComboBox *type = e.type();
    int widest = 0;
    for (const QString &t : quor::idDocumentTypes())
        widest = std::max(widest, type->fontMetrics().horizontalAdvance(t));
    // The widest type text plus 30 pixels must fit within the drop-down's width.
    QVERIFY(widest + 30 <= type->width());
}

QTEST_MAIN(TestDetailId)
#include "tst_detailid.moc"
