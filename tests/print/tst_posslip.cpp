/*
 * Checks POS wage slips at every stage. The text is built from a month's record list, and
 * writePosSlips leaves the GBK file tmp.Txt in the folder. The slip window shows and prints that
 * file, and the printed slips are laid out on narrow rolls and on sheets. Fixture seeds a month
 * with named, enabled and disabled items and two records, and list() reloads parameters and the
 * record model to produce the WageListView that posSlipLines and writePosSlips take. liSi and
 * wangWu build the expected slip text from per-case number strings, and gbkLines turns that text
 * into the exact file bytes. The layout checks read the PDFs back with pdftotext.
 */
#include "print/pdftext.h"
#include "print/posslip.h"
#include "print/ui/frmposprint.h"

#include "data/recordlistmodel.h"
#include "data/wageitems.h"
#include "common/gbk.h"
#include "data/session.h"

#include "support/builders.h"
#include "support/fakemessages.h"
#include "support/pdftools.h"
#include "support/testfolder.h"

#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using quor::PosSlipResult;
using quor::RecordListModel;
using quor::WageListView;

namespace {

// Month 202401: earning items 基本工资 and 奖 enabled, 加班 disabled (its
// value must not show); deductions 所得税 and 住房公积; day rates listed.
// Two records in one department, 李四 before 王五.
struct Fixture
{
    Fixture()
    {
        addMonth(tf, u"202401"_s);
        copyBaseItems(tf, u"202401"_s);
        // This call carries no field list and runs before the named items are set one by one
        // below.
        updateItems(tf, u"202401"_s, {{u"ShowStu"_s, 1}});
        // ShowStu 0 marks an item as shown and 1 as hidden, so enabled items get 0.
        const auto item = [this](const QString &field, const QString &name, int enabled) {
            updateItems(tf, u"202401"_s, {{u"GZName"_s, name}, {u"ShowStu"_s, enabled ? 0 : 1}}, {field});
        };
        item(u"GZ1"_s, u"基本工资"_s, true);
        item(u"GZ2"_s, u"奖"_s, true);
        item(u"GZ3"_s, u"加班"_s, false);
        item(u"KK1"_s, u"所得税"_s, true);
        item(u"KK2"_s, u"住房公积"_s, true);
        // Every other item keeps the 4-character name 工资项目: 22 bytes with its group.
        QStringList others;
        // Collects the column name of every item on both sides except the five named above.
        for (quor::ItemSide side : quor::kItemSides) {
            for (int n = 1; n <= quor::maxItems(side); ++n) {
                const QString field = quor::itemColumnName(side, n);
                if (!QStringList{u"GZ1"_s, u"GZ2"_s, u"GZ3"_s, u"KK1"_s, u"KK2"_s}.contains(field))
                    others.append(field);
            }
        }
        updateItems(tf, u"202401"_s, {{u"GZName"_s, u"工资项目"_s}}, others);
        setParameters(tf, {{u"PrintDays"_s, 1}});
        // 李四's earnings are 4000, 512.5 and 100, but 加班 is disabled, so the gross is 4000 + 512.5
        // = 4512.5. Deductions of 100 and 200 give 300, and the net is 4212.5.
        NewRecord li{u"202401"_s, u"财务部"_s, u"C01"_s, u"李四"_s, {4000, 512.5, 100}, {100, 200}, 4512.5, 300, 4212.5, {}};
        // ID 7 is the record's stored ID. QM is empty, so the signature line ends right after its
        // tab.
        li.fields = {{u"ID"_s, 7}, {u"ZWName"_s, u"会计"_s}, {u"WorkDays"_s, 21.5}, {u"OneDayMOney"_s, 200},
                     {u"QM"_s, u""_s}, {u"MobileCode"_s, u"13900000001"_s}, {u"BankNo"_s, u"6222000011112222"_s},
                     {u"EMail"_s, u"li@example.com"_s}};
        // 王五 has a null second deduction. The expected slip in wangWu still prints it as the same
        // zero string as the other empty amounts.
        NewRecord wang{u"202401"_s, u"财务部"_s, u"C02"_s, u"王五"_s, {3000, 0, 0}, {0, QVariant()}, 3000, 0, 3000, {}};
        // No ZWName or MobileCode is given, so those slip lines stay empty.
        wang.fields = {{u"ID"_s, 9}, {u"WorkDays"_s, 20}, {u"OneDayMOney"_s, 180}, {u"QM"_s, u"好"_s},
                       {u"BankNo"_s, u"6222000033334444"_s}};
        addRecords(tf, {li, wang});
    }

    WageListView list(int showFloat, const QList<int> &selected = {}, int current = -1)
    {
        // ShowFloat is written to the folder and the parameters are reloaded, so showDecimals
        // follows each case's value.
        setParameters(tf, {{u"ShowFloat"_s, showFloat}});
        quor::loadParameters(session.dm, session.state);
        model.setShowDecimals(session.state.showDecimals());
        // Failing to load stops the whole test run through qFatal, not just the current case.
        if (!model.ReadyGrid(session.dm, u"202401"_s, session.state.printDays)
            || !model.load(session.dm, u"202401"_s, {}))
            qFatal("fixture month did not load");
        return model.listView(current, selected);
    }

    QByteArray slipFile() const
    {
        QFile file(tf.path(u"tmp.Txt"_s));
        // A missing file reads as the "<missing>" marker rather than as empty bytes. This keeps a
        // missing file from matching the empty file that emptyListWritesEmptyFile expects.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    TestFolder tf;
    FakeMessages messages;
    quor::Session session{tf.folder(), messages};
    RecordListModel model;
};

// Every piece after splitting on '\n' gains CR LF, the last one included. So "a\nb" becomes
// "a\r\nb\r\n", and a text that ends in '\n' would gain an extra CR LF, which is why slipFileBytes
// chops one character first.
QByteArray gbkLines(const QString &text)
{
    QString crlf;
    for (const QString &line : text.split(u'\n'))
        crlf += line + u"\r\n"_s;
    return quor::encodeGbk(crlf);
}

// The slip of one record: heading 12 blanks + "   工资条" less 3 (width 22).
QString liSi(const QString &number, const QString &days, const QString &rate, const QString &basic, const QString &bonus,
             const QString &gross, const QString &tax, const QString &fund, const QString &deductions,
             const QString &net)
{
    return u"            工资条\n"
           "序号\t%1\n月度\t202401\n部门\t财务部\n职员编码\tC01\n姓名\t李四\n职务\t会计\n出勤天数\t%2\n工资标准\t%3\n"
           "基本工资\t%4\n奖\t%5\n合计\t%6\n-----------\n所得税\t%7\n住房公积\t%8\n合计\t%9\n-----------\n"
           "实发工资\t%10\n签名/备注\t\n手机号\t13900000001\n银行帐号\t6222000011112222\n"
           "\n-----------------------------------\n"_s.arg(number, days, rate, basic, bonus, gross, tax, fund, deductions, net);
}

// %2 fills the bonus, both deductions and the deduction total with one zero string. The arguments
// are taken in the order number, zero, days, rate, basic, gross, net to match %1 to %7.
QString wangWu(const QString &number, const QString &zero, const QString &days, const QString &rate,
               const QString &basic, const QString &gross, const QString &net)
{
    return u"            工资条\n"
           "序号\t%1\n月度\t202401\n部门\t财务部\n职员编码\tC02\n姓名\t王五\n职务\t\n出勤天数\t%3\n工资标准\t%4\n"
           "基本工资\t%5\n奖\t%2\n合计\t%6\n-----------\n所得税\t%2\n住房公积\t%2\n合计\t%2\n-----------\n"
           "实发工资\t%7\n签名/备注\t好\n手机号\t\n银行帐号\t6222000033334444\n"
           "\n-----------------------------------\n"_s.arg(number, zero, days, rate, basic, gross, net);
}

} // namespace

class TestPosSlip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void slipFileBytes_data();
    void slipFileBytes();
    void headingWidth_data();
    void headingWidth();
    void emptyListWritesEmptyFile();
    void noMonthWritesNothing();
    void windowShowsAndPrintsWithoutTouchingTheFile();
    void printFitsNarrowRoll();
    void slipsStayWholeOnPages_data();
    void slipsStayWholeOnPages();
};

void TestPosSlip::slipFileBytes_data()
{
    QTest::addColumn<int>("showFloat");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("selectedOnly");
    QTest::addColumn<QString>("expected");

    // At showFloat 0 amounts are whole: 21.5 shows as 22, 512.5 as 513, 4512.5 as 4513 and 4212.5
    // as 4213.
    const QString li0 = liSi(u"1"_s, u"22"_s, u"200"_s, u"4000"_s, u"513"_s, u"4513"_s, u"100"_s, u"200"_s, u"300"_s,
                             u"4213"_s);
    // Consecutive slips are joined by one extra '\n', which becomes an empty CR LF line in the
    // file.
    const QString wang0 = wangWu(u"2"_s, u"0"_s, u"20"_s, u"180"_s, u"3000"_s, u"3000"_s, u"3000"_s);
    QTest::newRow("all, whole units") << 0 << QList<int>{} << -1 << false << (li0 + u'\n' + wang0 + u'\n');
    const QString li1 = liSi(u"1"_s, u"21.50"_s, u"200.00"_s, u"4000.00"_s, u"512.50"_s, u"4512.50"_s, u"100.00"_s,
                             u"200.00"_s, u"300.00"_s, u"4212.50"_s);
    const QString wang1 = wangWu(u"2"_s, u"0.00"_s, u"20.00"_s, u"180.00"_s, u"3000.00"_s, u"3000.00"_s,
                                 u"3000.00"_s);
    QTest::newRow("all, two decimals") << 1 << QList<int>{} << -1 << false << (li1 + u'\n' + wang1 + u'\n');
    // A selection prints its records only, numbered among themselves.
    QTest::newRow("selected second row")
        << 0 << QList<int>{1} << 0 << true
        << (wangWu(u"1"_s, u"0"_s, u"20"_s, u"180"_s, u"3000"_s, u"3000"_s, u"3000"_s) + u'\n');
    // With selectedOnly set and nothing selected, the current row 0, 李四, is printed alone and
    // numbered 1.
    QTest::newRow("no selection takes the current row") << 1 << QList<int>{} << 0 << true << (li1 + u'\n');
}

void TestPosSlip::slipFileBytes()
{
    QFETCH(int, showFloat);
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(bool, selectedOnly);
    QFETCH(QString, expected);

    Fixture f;
    // Stale content is put in the file first, so the comparison proves it was replaced and not
    // appended to.
    QVERIFY(f.tf.write(u"tmp.Txt"_s, "old slips that must go"));
    const WageListView list = f.list(showFloat, selected, current);
    QCOMPARE(quor::writePosSlips(f.tf.folder(), list, selectedOnly), PosSlipResult::Written);
    expected.chop(1); // the last line break is the CR LF of the last line
    QCOMPARE(f.slipFile(), gbkLines(expected));
    // The window's list keeps its marks: printing never marks its rows.
    for (int row = 0; row < f.model.rowCount(); ++row)
        QCOMPARE(f.model.record(row).selectStu, 0);
}

void TestPosSlip::headingWidth_data()
{
    QTest::addColumn<QString>("longName");
    QTest::addColumn<int>("blanks");
    // "应扣/代扣工资|" and four characters: 22 bytes, (22 - 3) div 2 = 9, then "   ".
    QTest::newRow("four-character deduction") << u"住房公积"_s << 12;
    // A disabled item's title still counts: 26 bytes give 11 + 3.
    QTest::newRow("hidden six-character item") << u"一二三四五六"_s << 14;
}

void TestPosSlip::headingWidth()
{
    QFETCH(QString, longName);
    QFETCH(int, blanks);
    Fixture f;
    // Only KK9's name changes; its shown or hidden mark stays as the fixture left it.
    updateItems(f.tf, u"202401"_s, {{u"GZName"_s, longName}}, {u"KK9"_s});
    const WageListView list = f.list(0);
    // The first line of the text for all records is the heading, whose leading blanks depend on
    // the widest item title.
    const QStringList lines = quor::posSlipLines(list, list.records);
    QCOMPARE(lines.first(), QString(blanks, u' ') + u"工资条"_s);
}

void TestPosSlip::emptyListWritesEmptyFile()
{
    Fixture f;
    // Removes the month's records but not the month, so the list still loads with no rows.
    removeRecords(f.tf);
    QVERIFY(f.tf.write(u"tmp.Txt"_s, "old"));
    // An empty list still counts as written and truncates the old file to zero bytes.
    QCOMPARE(quor::writePosSlips(f.tf.folder(), f.list(0), false), PosSlipResult::Written);
    QCOMPARE(f.slipFile(), QByteArray());
}

void TestPosSlip::noMonthWritesNothing()
{
    Fixture f;
    // A default-constructed view stands for no loaded month. It yields NoList and must not create
    // the file.
    QCOMPARE(quor::writePosSlips(f.tf.folder(), WageListView{}, false), PosSlipResult::NoList);
    QVERIFY(!QFile::exists(f.tf.path(u"tmp.Txt"_s)));
}

void TestPosSlip::windowShowsAndPrintsWithoutTouchingTheFile()
{
    Fixture f;
    // The file is written first because the window shows tmp.Txt rather than the list.
    QCOMPARE(quor::writePosSlips(f.tf.folder(), f.list(1), false), PosSlipResult::Written);
    const QByteArray written = f.slipFile();

    quor::TfrmPosPrint form(f.tf.folder(), f.messages);
    form.FormShow();
    QCOMPARE(form.windowTitle(), u"POS打印机打印"_s);
    QCOMPARE(form.minimumSize(), form.maximumSize());
    // The window shows the decoded file with CR LF turned into LF.
    QCOMPARE(form.text(), quor::decodeGbk(written).replace(u"\r\n"_s, u"\n"_s));
    QCOMPARE(form.textFont().pointSize(), 9);
    // cmdMax raises the text font from 9 to 11 points, and cmdMin below lowers it back to 9.
    QTest::mouseClick(form.findChild<QPushButton *>(u"cmdMax"_s), Qt::LeftButton);
    QCOMPARE(form.textFont().pointSize(), 11);

    QTemporaryDir dir;
    QPdfWriter pdf(dir.filePath(u"slip.pdf"_s));
    QVERIFY(form.printTo(&pdf));
    QTest::mouseClick(form.findChild<QPushButton *>(u"cmdMin"_s), Qt::LeftButton);
    QCOMPARE(form.textFont().pointSize(), 9);
    // Printing to a PDF must leave the slip file byte for byte as written.
    QCOMPARE(f.slipFile(), written);
}

void TestPosSlip::printFitsNarrowRoll()
{
    Fixture f;
    const WageListView list = f.list(1);
    const QString text = quor::posSlipLines(list, list.records).join(u'\n');
    QTemporaryDir dir;
    const QString path = dir.filePath(u"roll.pdf"_s);
    {
        QPdfWriter pdf(path);
        // The page is 58 by 120 mm with 2 mm margins on every side.
        pdf.setPageLayout(QPageLayout(QPageSize(QSizeF(58, 120), QPageSize::Millimeter), QPageLayout::Portrait,
                                      QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter));
        QVERIFY(quor::printPosText(&pdf, text, quor::posSlipFont(11)));
    }
    // Every word ends inside the page, and the longest lines are whole.
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-bbox"_s, path, u"-"_s});
    QVERIFY(pdftotext.waitForFinished());
    const QString html = QString::fromUtf8(pdftotext.readAllStandardOutput());
    const QRegularExpression page(u"<page width=\"([0-9.]+)\""_s);
    const QRegularExpressionMatch pageMatch = page.match(html);
    QVERIFY(pageMatch.hasMatch());
    const double width = pageMatch.captured(1).toDouble();
    // Turning points into millimetres, 58 / 25.4 * 72 ≈ 164.4 points back into 58 mm, confirms the
    // layout took effect.
    QCOMPARE(qRound(width / 72 * 25.4), 58);
    // The pattern expects pdftotext's attribute order xMin, yMin, xMax, with the word text as the
    // element body.
    const QRegularExpression word(u"<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"_s);
    QStringList words;
    for (const QRegularExpressionMatch &m : word.globalMatch(html)) {
        // The right margin is 2 mm ≈ 5.67 points, so on a 164.4-point page every word must end by
        // about 158.7 points, plus 0.5 points of slack.
        QVERIFY2(m.captured(2).toDouble() <= width - 2 / 25.4 * 72 + 0.5, qPrintable(m.captured(3)));
        words.append(m.captured(3));
    }
    // The 35-dash separator, the bank number and the net amount must each come out as one whole
    // word.
    QVERIFY(words.contains(QString(35, u'-')));
    QVERIFY(words.contains(u"6222000011112222"_s));
    QVERIFY(words.contains(u"4212.50"_s));
}

void TestPosSlip::slipsStayWholeOnPages_data()
{
    QTest::addColumn<QSizeF>("paper"); // millimetres
    QTest::addColumn<bool>("onePerPage");
    // Rolls must give one page per slip. For sheets the check below asks for fewer pages than
    // slips unless the sheet is under 200 mm tall.
    QTest::newRow("58 mm roll, room for several slips") << QSizeF(58, 600) << true;
    QTest::newRow("80 mm roll") << QSizeF(80, 300) << true;
    QTest::newRow("cut sheet for one and a half slips") << QSizeF(150, 160) << false;
    QTest::newRow("A4 sheet") << QSizeF(210, 297) << false;
}

// A receipt printer cuts at the page end: no slip is ever split over two pages,
// and on a roll each slip has its page. The amounts end on one right edge.
void TestPosSlip::slipsStayWholeOnPages()
{
    QFETCH(QSizeF, paper);
    QFETCH(bool, onePerPage);
    Fixture f;
    const WageListView list = f.list(1);
    QList<quor::WageRecord> records;
    for (int i = 0; i < 3; ++i)
        records += list.records;
    const QString text = quor::posSlipLines(list, records).join(u'\n');
    QTemporaryDir dir;
    const QString path = dir.filePath(u"slips.pdf"_s);
    QVERIFY(quor::writePdfFile(path, {}, [&](QPagedPaintDevice &pdf, QString *) {
        pdf.setPageLayout(QPageLayout(QPageSize(paper, QPageSize::Millimeter), QPageLayout::Portrait,
                                      QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter));
        // The layout is set inside the callback, before anything is printed on the device.
        return quor::printPosText(&pdf, text, quor::posSlipFont(9));
    }));
    const int slips = int(records.size());
    const int pages = pdfPages(path);
    if (onePerPage)
        QCOMPARE(pages, slips);
    else
        QVERIFY(pages < slips || paper.height() < 200);
    int seen = 0;
    for (int page = 1; page <= pages; ++page) {
        QProcess pdftotext;
        pdftotext.start(u"pdftotext"_s, {u"-f"_s, QString::number(page), u"-l"_s, QString::number(page), u"-layout"_s,
                                        path, u"-"_s});
        QVERIFY(pdftotext.waitForFinished());
        const QString content = QString::fromUtf8(pdftotext.readAllStandardOutput());
        const int headings = int(content.count(u"工资条"_s));
        QVERIFY2(headings >= 1, qPrintable(content));
        // Equal counts of headings and 35-dash separators on a page mean no slip continues onto
        // the next page.
        QCOMPARE(int(content.count(QString(35, u'-'))), headings); // every slip begun here ends here
        seen += headings;
    }
    // All six slips must appear over the pages, none lost or doubled.
    QCOMPARE(seen, slips);

    QProcess bbox;
    bbox.start(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, path, u"-"_s});
    QVERIFY(bbox.waitForFinished());
    // Matches words that are amounts with exactly two decimals and captures their right edge.
    const QRegularExpression amount(u"xMax=\"([0-9.]+)\"[^>]*>[0-9]+\\.[0-9]{2}</word>"_s);
    QList<double> rights;
    for (const QRegularExpressionMatch &m : amount.globalMatch(QString::fromUtf8(bbox.readAllStandardOutput())))
        rights.append(m.captured(1).toDouble());
    // At least four amounts must be found on page 1, and all must share the first one's right edge
    // within 0.5 points.
    QVERIFY(rights.size() >= 4);
    for (double right : std::as_const(rights))
        QVERIFY2(qAbs(right - rights.first()) < 0.5, qPrintable(QString::number(right)));
}

QTEST_MAIN(TestPosSlip)
#include "tst_posslip.moc"
