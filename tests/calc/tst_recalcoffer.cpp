/*
 * Checks that changing how pay is computed ends in one yes/no offer to recompute the open months
 * it reaches, and that answering no marks those months stale instead. The change comes either
 * through the item set-up or through the tax rules command. ThreeMonths builds a folder with April
 * on the base item set, May and June on their own copies, all three computed and May closed.
 * offerAfterChange scripts the dialogs through a Runner and the answers through FakeMessages,
 * triggers the command, then reads amounts and stale marks back from TGZ. The second case drives
 * markMonthsStale, recalcMonths, recalcMonth and offerRecalc directly.
 */
#include "calc/cumulativetax.h"
#include "calc/monthrecalc.h"
#include "calc/taxrules.h"
#include "calc/ui/calccommands.h"
#include "calc/ui/recalcoffer.h"

#include "common/ui/dialogrunner.h"
#include "data/monthclose.h"
#include "data/monthkey.h"
#include "data/monthops.h"
#include "data/monthstale.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/testfolder.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

using Runner = std::function<int(QDialog &)>;
// Registered so that a Runner can be carried in a QTest data column.
Q_DECLARE_METATYPE(Runner)

namespace {

// offerAfterChange sets this before triggering the command, because the bracket runner builds its
// TaxRules on it. It points into that case's ThreeMonths session, so each case must set it again.
quor::TDM *g_dm = nullptr; // the database of the running case, for the dialog runners

// 基本工资 and 岗位工资 typed, 公积金 = 7 % of 基本工资, income tax by the
// monthly table. April uses the base set; May (closed) and June have their own.
struct ThreeMonths
{
    ThreeMonths()
    {
        const QString base = quor::baseMonthKey();
        // This first call gives no item keys. The four calls after it set ShowStu back to 0 for
        // GZ1, GZ2, KK1 and KK2 alone, name them, and give 公积金 and 个人所得税 their formulas.
        updateItems(tf, base, {{u"ShowStu"_s, 1}});
        updateItems(tf, base, {{u"GZName"_s, u"基本工资"_s}, {u"CalcStr"_s, QVariant()}, {u"ShowStu"_s, 0}}, {u"GZ1"_s});
        updateItems(tf, base, {{u"GZName"_s, u"岗位工资"_s}, {u"CalcStr"_s, QVariant()}, {u"ShowStu"_s, 0}}, {u"GZ2"_s});
        updateItems(tf, base, {{u"GZName"_s, u"公积金"_s}, {u"CalcStr"_s, u"[基本工资]*0.07"_s}, {u"ShowStu"_s, 0}},
                    {u"KK1"_s});
        updateItems(tf, base, {{u"GZName"_s, u"个人所得税"_s}, {u"CalcStr"_s, u"[&个税]"_s}, {u"ShowStu"_s, 0}},
                    {u"KK2"_s});
        // One record per month with 6000 基本工资 and 1000 岗位工资, so 公积金 is 420. With the seeded
        // threshold and brackets, taxable pay is 7000 − 420 − 5000 = 1580, taxed at 3 % = 47.40.
        for (const QString &month : {u"202604"_s, u"202605"_s, u"202606"_s}) {
            addMonth(tf, month);
            addRecord(tf, {.month = month, .depart = u"财务部"_s, .code = u"E001"_s, .name = u"张三"_s,
                           .gz = {6000, 1000}});
        }
        // The session is opened only after the folder is filled, and loadParameters then caches
        // the threshold that [&个税] reads.
        session = std::make_unique<quor::Session>(tf.folder(), messages);
        quor::loadParameters(session->dm, session->state);
        // May and June get copies of the base set. A later base-set change then reaches only
        // April, and a change to June's own items reaches only June.
        for (const QString &month : {u"202605"_s, u"202606"_s}) {
            if (!quor::AddBaseGZSet(session->dm, month, quor::baseMonthKey()))
                qFatal("no item set");
        }
        // All three months are computed before May is closed, so May holds values to compare
        // against. Any failure stops the run, since no case could then be meaningful.
        if (!quor::recalcMonths(*session, {u"202604"_s, u"202605"_s, u"202606"_s}, nullptr)
            || quor::closeMonth(session->dm, u"202605"_s) != quor::MonthCloseResult::Done)
            qFatal("not prepared");
    }

    QString value(const QString &month, const QString &column) const
    {
        // column is pasted into the SQL and must be a column name, while the month is bound.
        // printf gives two decimals, so results compare as strings such as 420.00. Each month
        // holds a single record.
        return session->dm.GetDataBySQL(u"select printf('%.2f', "_s + column + u") from TGZ where GZMonth=?"_s, {month}).value;
    }
    QStringList stale() const
    {
        // Months are checked in calendar order, so the result compares directly with a
        // QStringList.
        QStringList months;
        for (const QString &month : {u"202604"_s, u"202605"_s, u"202606"_s}) {
            if (quor::isMonthStale(session->dm, month))
                months.append(month);
        }
        return months;
    }

    TestFolder tf;
    FakeMessages messages;
    std::unique_ptr<quor::Session> session;
};

template<typename T>
T *child(QDialog &d, const QString &name)
{
    // A missing child is only logged by name, and nullptr goes back to the caller.
    T *found = d.findChild<T *>(name);
    if (!found)
        qWarning("no %s", qPrintable(name));
    return found;
}

// The item set-up: the list dialog opens the item of "row" in the grid and
// "edit" changes it, then the list is saved.
Runner itemSetUp(const QString &grid, int row, std::function<void(QDialog &)> edit)
{
    // One runner serves every dialog shown while it is installed. The edit dialog is told apart by
    // its object name, and any other dialog is treated as the item list.
    return [=](QDialog &d) {
        if (d.objectName() == u"TfrmGZSetEdit"_s) {
            edit(d);
            // Button1 closes the edit dialog, and its result goes back to the list dialog that
            // opened it.
            child<QPushButton>(d, u"Button1"_s)->click();
            return d.result();
        }
        auto *view = child<QTableView>(d, grid);
        view->setCurrentIndex(view->model()->index(row, 0));
        // Each grid has its own edit button: Button3 for DBGridEh1, Button4 for DBGridEh2. The
        // click opens the edit dialog, which re-enters this runner; Button1 then saves the list.
        child<QPushButton>(d, grid == u"DBGridEh1"_s ? u"Button3"_s : u"Button4"_s)->click();
        child<QPushButton>(d, u"Button1"_s)->click();
        return d.result();
    };
}

std::function<void(QDialog &)> setText(const QString &field, const QString &text)
{
    return [=](QDialog &d) { child<QLineEdit>(d, field)->setText(text); };
}

} // namespace

class TestRecalcOffer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offerAfterChange_data();
    void offerAfterChange();
    void markOnlyOpenMonthsAndClearByRecompute();
};

void TestRecalcOffer::offerAfterChange_data()
{
    QTest::addColumn<QString>("listMonth");
    QTest::addColumn<bool>("taxRules"); // the tax rules command, not the item set-up
    QTest::addColumn<Runner>("runner");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("named");    // the months the offer names; empty: nothing asked
    QTest::addColumn<QString>("column");   // what the change alters in the records
    QTest::addColumn<QString>("april");
    QTest::addColumn<QString>("june");
    QTest::addColumn<QStringList>("stale");

    // Moves 公积金 from 7 % to 8 % of 基本工资: 6000 × 0.08 = 480 wherever the change applies, and 420
    // elsewhere.
    const Runner formula = itemSetUp(u"DBGridEh2"_s, 0, setText(u"EditCalcStr"_s, u"[基本工资]*0.08"_s));
    QTest::newRow("formula 7% to 8%, yes") << u"202606"_s << false << formula << QList<bool>{true} << u"202606"_s
                                           << u"KK1"_s << u"420.00"_s << u"480.00"_s << QStringList();
    QTest::newRow("formula 7% to 8%, no: marked") << u"202606"_s << false << formula << QList<bool>{false}
                                                  << u"202606"_s << u"KK1"_s << u"420.00"_s << u"420.00"_s
                                                  << QStringList{u"202606"_s};
    // An empty listMonth edits the base set, which only April still reads, so June keeps 420.
    QTest::newRow("base set formula: the months without items of their own")
        << QString() << false << formula << QList<bool>{true} << u"202604"_s << u"KK1"_s << u"480.00"_s
        << u"420.00"_s << QStringList();
    QTest::newRow("month without items of its own: the base set")
        << u"202604"_s << false << formula << QList<bool>{true} << u"202604"_s << u"KK1"_s << u"480.00"_s
        << u"420.00"_s << QStringList();
    // Row 1 of the earning grid is switched through its combo box. June's YFTotal drops by the
    // 1000 of 岗位工资, to 6000.
    QTest::newRow("item disabled, yes")
        << u"202606"_s << false
        << itemSetUp(u"DBGridEh1"_s, 1, [](QDialog &d) { child<QComboBox>(d, u"cmbUseStu"_s)->setCurrentIndex(1); })
        << QList<bool>{true} << u"202606"_s << u"YFTotal"_s << u"7000.00"_s << u"6000.00"_s << QStringList();
    // Two scripted answers: the yes goes to a question asked before the offer, and the no refuses
    // the recompute. June therefore keeps 420 and is marked.
    QTest::newRow("item renamed, formulas rewritten, no")
        << u"202606"_s << false << itemSetUp(u"DBGridEh1"_s, 0, setText(u"EditName"_s, u"底薪"_s))
        << QList<bool>{true, false} << u"202606"_s << u"KK1"_s << u"420.00"_s << u"420.00"_s
        << QStringList{u"202606"_s};
    // The runner rejects the list at once, so nothing changes and no question may appear.
    QTest::newRow("item dialog cancelled: nothing asked")
        << u"202606"_s << false << Runner([](QDialog &) { return int(QDialog::Rejected); }) << QList<bool>{}
        << QString() << u"KK1"_s << u"420.00"_s << u"420.00"_s << QStringList();

    const auto threshold = [](const QString &text) {
        return Runner([text](QDialog &d) {
            auto *edit = child<QLineEdit>(d, u"EditGSLimit"_s);
            edit->setText(text);
            // QLineEdit::setText clears the modified flag, so it is set again to make the text
            // count as typed.
            edit->setModified(true);
            d.reject(); // closing stores what was typed
            return d.result();
        });
    };
    // At a threshold of 3000, 7000 − 420 − 3000 = 3580 falls in the seeded second bracket: 358 −
    // 210 = 148. May is closed, so it is not named.
    QTest::newRow("threshold lowered, yes: open months computing [&个税]")
        << u"202606"_s << true << threshold(u"3000"_s) << QList<bool>{true} << u"202604、202606"_s << u"KK2"_s
        << u"148.00"_s << u"148.00"_s << QStringList();
    QTest::newRow("threshold lowered, no: both marked, the closed month not")
        << u"202606"_s << true << threshold(u"3000"_s) << QList<bool>{false} << u"202604、202606"_s << u"KK2"_s
        << u"47.40"_s << u"47.40"_s << QStringList{u"202604"_s, u"202606"_s};
    // 5000 equals the stored threshold, so nothing changed and no offer follows.
    QTest::newRow("threshold typed as it was: nothing asked")
        << u"202606"_s << true << threshold(u"5000"_s) << QList<bool>{} << QString() << u"KK2"_s << u"47.40"_s
        << u"47.40"_s << QStringList();
    // Edits the first bracket of the chosen table through TaxRules on g_dm, not through the
    // bracket dialog, then closes the rules dialog.
    const auto bracket = [](quor::TaxTable table) {
        return Runner([table](QDialog &d) {
            quor::TaxRules rules(*g_dm, table);
            quor::TaxBracket first = rules.brackets().constFirst();
            first.slRate = 5;
            rules.update(first);
            d.reject();
            return d.result();
        });
    };
    // 1580 × 5 % = 79.00.
    QTest::newRow("monthly bracket 3% to 5%, yes") << u"202606"_s << true << bracket(quor::TaxTable::Monthly)
                                                   << QList<bool>{true} << u"202604、202606"_s << u"KK2"_s
                                                   << u"79.00"_s << u"79.00"_s << QStringList();
    // Every month uses only the monthly [&个税], so a change to the annual table reaches none of
    // them.
    QTest::newRow("annual table without a month computing [&累计个税]: nothing asked")
        << u"202606"_s << true << bracket(quor::TaxTable::Annual) << QList<bool>{} << QString() << u"KK2"_s
        << u"47.40"_s << u"47.40"_s << QStringList();
}

// Each change that alters computed pay is followed by one offer naming the open
// months it reaches; yes recomputes them, no marks them.
void TestRecalcOffer::offerAfterChange()
{
    QFETCH(QString, listMonth);
    QFETCH(bool, taxRules);
    QFETCH(Runner, runner);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, named);
    QFETCH(QString, column);
    QFETCH(QString, april);
    QFETCH(QString, june);
    QFETCH(QStringList, stale);

    // Each row gets a fresh folder, so rows share neither marks nor amounts.
    ThreeMonths m;
    // Read before the change, so the closed month can be checked as unchanged whatever the column.
    const QString closedBefore = m.value(u"202605"_s, column);
    quor::WageListView view;
    view.month = listMonth;
    QWidget parent;
    // The commands learn the list's month through this lambda, which returns a copy of view.
    quor::CalcCommands commands(*m.session, [view] { return view; }, &parent);
    g_dm = &m.session->dm;
    // Installs the runner for every dialog the command shows until the case ends.
    quor::ScopedDialogRunner scoped(runner);
    // Answers are consumed in order. The checks below require every answer to be used and no
    // question to go unanswered.
    m.messages.yesNo = answers;
    (taxRules ? commands.taxRules() : commands.itemSetUp())->trigger();

    QCOMPARE(m.messages.unscripted, 0);
    QCOMPARE(m.messages.yesNo, QList<bool>());
    // Only questions carrying the recompute text count, since other yes/no questions can come
    // first, as in the rename case.
    const QList<FakeMessages::Entry> questions = [&] {
        QList<FakeMessages::Entry> asked;
        for (const FakeMessages::Entry &entry : m.messages.entries) {
            if (entry.kind == FakeMessages::Kind::YesNo && entry.text.contains(u"是否现在重新计算"_s))
                asked.append(entry);
        }
        return asked;
    }();
    if (named.isEmpty()) {
        QVERIFY(questions.isEmpty());
    } else {
        QCOMPARE(questions.size(), 1);
        // The months are joined with 、 and set between carriage returns, so a list such as
        // 202604、202606 must appear whole.
        QVERIFY2(questions.constFirst().text.contains(u"是否现在重新计算以下月度的工资：\r"_s + named + u"\r"_s),
                 qPrintable(questions.constFirst().text));
    }
    QCOMPARE(m.value(u"202604"_s, column), april);
    QCOMPARE(m.value(u"202606"_s, column), june);
    QCOMPARE(m.value(u"202605"_s, column), closedBefore); // closed: never recomputed
    QCOMPARE(m.stale(), stale);
}

// The mark never lands on a closed month; a whole month's recompute clears it,
// one employee's records do not.
void TestRecalcOffer::markOnlyOpenMonthsAndClearByRecompute()
{
    ThreeMonths m;
    // Asked to mark all three months, the mark lands only on April and June.
    QVERIFY(quor::markMonthsStale(m.session->dm, {u"202604"_s, u"202605"_s, u"202606"_s}));
    QCOMPARE(m.stale(), (QStringList{u"202604"_s, u"202606"_s}));

    const quor::CumulativeRecord employee{u"202604"_s, u"E001"_s, u"张三"_s, 0};
    // A recompute limited to one employee of April leaves April's mark in place.
    QVERIFY(quor::recalcMonths(*m.session, {u"202604"_s}, nullptr, &employee));
    QCOMPARE(m.stale(), (QStringList{u"202604"_s, u"202606"_s}));
    // Recomputing the whole of April clears its mark.
    QVERIFY(quor::recalcMonth(*m.session, u"202604"_s, nullptr));
    QCOMPARE(m.stale(), QStringList{u"202606"_s});

    // A failed recompute keeps the mark.
    updateItems(m.tf, u"202606"_s, {{u"CalcStr"_s, u"[基本工资]/0"_s}}, {u"KK1"_s});
    QString error;
    QVERIFY(!quor::recalcMonth(*m.session, u"202606"_s, &error));
    QVERIFY(quor::isMonthStale(m.session->dm, u"202606"_s));

    // An offer about closed months only asks nothing.
    m.messages.clear();
    // Naming only closed months makes offerRecalc return false without showing anything.
    QVERIFY(!quor::offerRecalc(*m.session, u"改变了。"_s, {u"202605"_s}));
    QVERIFY(m.messages.entries.isEmpty());
    // monthListText produces the joined month list checked in the offer text above.
    QCOMPARE(quor::monthListText({u"202601"_s, u"202602"_s}), u"202601、202602"_s);
}

QTEST_MAIN(TestRecalcOffer)
#include "tst_recalcoffer.moc"
