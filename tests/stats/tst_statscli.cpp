/*
 * Runs the command-line stats subcommand against a fixture folder that is seeded once with monthly
 * data, then checks the exit status and standard output. Each test goes through run(), which puts
 * the subcommand in front of the arguments, prints standard error when the status is not the
 * expected one, and returns standard output.
 */
#include "statsfixture.h"

#include "cli/clirun.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

class TestStatsCli : public QObject
{
    Q_OBJECT

    TestFolder tf;

    QString run(const QStringList &arguments, int expected = 0)
    {
        const Run cli = runCli(tf, QStringList{u"stats"_s} + arguments);
        if (cli.status != expected)
            qWarning() << cli.err;
        // QCOMPARE returns from the enclosing function when it fails, which a function returning
        // QString cannot do, so it sits in a void lambda; the failure is still recorded and the
        // output is still returned.
        [&] { QCOMPARE(cli.status, expected); }();
        return cli.out;
    }

private Q_SLOTS:
    void initTestCase() { addStatsMonths(tf); }

    void pages_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("departments") << QStringList({u"--months"_s, u"202401,202402"_s, u"--page"_s, u"2"_s, u"--csv"_s})
                                     << QStringList({u"部门,实发工资"_s, u"财务部,2250.00"_s, u"生产部,2700.00"_s,
                                                     u"合计,4950.00"_s});
        QTest::newRow("employee filter with a quote")
            << QStringList({u"--months"_s, u"202402"_s, u"--page"_s, u"3"_s, u"--name"_s, u"O'Ne"_s})
            << QStringList({u"O'Neil"_s});
    }

    void pages()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        const QStringList out = run(arguments).split(u'\n', Qt::SkipEmptyParts);
        // Several expected lines are compared with the whole CSV output. A single expected value
        // means a table of captions, one row and a footer, and the row's third tab-separated field
        // must equal it: the filter "O'Ne" must leave the row whose name is O'Neil.
        if (lines.size() > 1) {
            QCOMPARE(out, lines);
        } else {
            QCOMPARE(out.size(), 3); // captions, the row, the footer
            QCOMPARE(out.at(1).split(u'\t').at(2), lines.first());
        }
    }

    // Page 4 of month 202402 must end with exit status 64.
    void wrongPage() { run({u"--months"_s, u"202402"_s, u"--page"_s, u"4"_s}, 64); }
    // A mistyped month printed the base set's captions over no rows, as if it were empty.
    void unknownMonth() { QVERIFY(run({u"--months"_s, u"202402,209901"_s, u"--page"_s, u"1"_s}, 1).isEmpty()); }
};

QTEST_GUILESS_MAIN(TestStatsCli)
#include "tst_statscli.moc"
