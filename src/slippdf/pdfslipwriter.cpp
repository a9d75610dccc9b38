/*
 * Builds each employee's salary slip as report-engine pages, draws a batch of slips into one PDF
 * and splits it into one file per employee, then checks a file read back against its month.
 * buildPdfSlip lays a slip out through PageBuilder, which keeps a vertical cursor and starts
 * continuation pages. PdfSlipWriter::render builds every sheet's pages and records each slip's
 * page range and a digest of its components. It then draws the combined report once and passes the
 * ranges to splitSlipPdf on two threads, while two more threads make the encryption keys. prepare
 * must run before render, since render uses the context and items it stores.
 */
#include "pdfslipwriter.h"

#include "pdfprotect.h"

#include "common/numtext.h"
#include "exchange/slipgenerator.h"

#include <QCryptographicHash>
#include <QVariant>

#include <algorithm>
#include <future>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// A5 portrait, in inches.
constexpr double kPageWidth = 5.83;
constexpr double kPageHeight = 8.27;
constexpr double kMargin = 0.45;
// The content width between the margins is 4.93 inches.
constexpr double kContent = kPageWidth - 2 * kMargin;
constexpr double kBody = 13;   // points
constexpr double kRow = 0.32;  // a row of body text
// The name column is 60% of the content width, 2.958 inches; 2.958 × 72 / 13 pt gives 16.38, so
// kNameChars is 16 and a name of 17 characters or more takes two rows.
constexpr double kNameWidth = kContent * 0.6;
// Characters of body text the name column holds on one line (a CJK character is one em).
const int kNameChars = int(kNameWidth * 72 / kBody);

// Slips drawn into one document before it is split: enough to spread the
// fonts' cost (each document embeds its font subset anew), few enough that
// each file carries few glyphs of its neighbours (about 4 KB more than at 40).
constexpr int kBatch = 100;

// Rule grey, section band fill, then the net pay band's fill, frame and text colours.
const QColor kRule(0xc8, 0xc8, 0xc8);
const QColor kSectionFill(0xee, 0xf2, 0xf7);
const QColor kNetFill(0xff, 0xf1, 0xd6);
const QColor kNetFrame(0xe0, 0x8a, 0x00);
const QColor kNetText(0xa0, 0x1c, 0x00);

QString monthCaption(const QString &month)
{
    // A six-digit month such as 202403 becomes 2024年3月; any other text, or a month part outside 1
    // to 12 such as 202413, is returned unchanged.
    bool ok = false;
    const int number = month.toInt(&ok);
    if (ok && month.size() == 6 && number % 100 >= 1 && number % 100 <= 12)
        return u"%1年%2月"_s.arg(number / 100).arg(number % 100);
    return month;
}

// Appends components to the current page of the report at the cursor y, in inches from the page
// top. Callers draw at y and advance y themselves, calling need first so that a block is not split
// across pages.
class PageBuilder
{
public:
    explicit PageBuilder(RavReport &report, QString continued) : m_report(report), m_continued(std::move(continued))
    {
        newPage();
    }

    // Public so that callers can add their own spacing after each drawn line.
    double y = kMargin;

    // Starts a new page unless "height" more fits on this one.
    void need(double height)
    {
        // The 1e-9 slack keeps a block that ends exactly at the bottom margin from being pushed to
        // a new page by rounding in the summed doubles.
        if (y + height > kPageHeight - kMargin + 1e-9) {
            newPage();
            // Each continuation page opens with the continuation caption in 10 pt, and the content
            // resumes 0.36 inch below the margin.
            text(kMargin, kContent, 0.28, m_continued, 10, false, RavAlign::Left);
            y += 0.36;
        }
    }

    RavComponent *text(double left, double width, double height, const QString &value, double size, bool bold,
                       RavAlign align, QColor color = Qt::black)
    {
        // Text does not move y; the returned component is owned by the page.
        auto c = std::make_unique<RavComponent>(RavKind::Text, u"Text"_s);
        c->left = left;
        c->top = y;
        c->width = width;
        c->height = height;
        c->text = value;
        c->font.size = size;
        c->font.bold = bold;
        c->align = align;
        c->penColor = color;
        c->wrap = true;
        return m_page->addChild(std::move(c));
    }

    void box(double height, QColor fill, QColor frame = QColor(), double penWidth = 0)
    {
        auto c = std::make_unique<RavComponent>(RavKind::Rectangle, u"Shape"_s);
        c->left = kMargin;
        c->top = y;
        c->width = kContent;
        c->height = height;
        c->fill = fill;
        c->penWidth = penWidth;
        // Without a valid frame colour, the rectangle keeps the component's default pen colour.
        if (frame.isValid())
            c->penColor = frame;
        m_page->addChild(std::move(c));
    }

    void rule(double at, QColor color = kRule, double penWidth = 0.5)
    {
        auto c = std::make_unique<RavComponent>(RavKind::Line, u"Line"_s);
        c->left = kMargin;
        c->top = at;
        c->width = kContent;
        c->height = 0;
        c->penColor = color;
        c->penWidth = penWidth;
        m_page->addChild(std::move(c));
    }

    // A name and its amount; a long name takes two lines.
    void row(const QString &name, const QString &value, bool bold = false)
    {
        // Both cells take the name's height: a 20-character name gives 0.64 inch, since kNameChars
        // is 16.
        const double height = name.size() > kNameChars ? 2 * kRow : kRow;
        need(height);
        text(kMargin + 0.05, kNameWidth, height, name, kBody, bold, RavAlign::Left);
        text(kMargin + kNameWidth, kContent - kNameWidth - 0.05, height, value, kBody, bold, RavAlign::Right);
        y += height;
        // The rule is drawn at the row's bottom, after y has advanced.
        rule(y);
    }

    void section(const QString &caption)
    {
        // 0.06 + 0.32 + 0.32 = 0.70 inch: the gap, the caption band and the first row under it.
        need(kRow + 0.06 + kRow); // never a caption alone at a page's foot
        y += 0.06;
        box(kRow, kSectionFill);
        text(kMargin + 0.05, kContent - 0.1, kRow, caption, kBody, true, RavAlign::Left);
        y += kRow;
    }

private:
    void newPage()
    {
        // Pages are named by their position in this report, counting from 1.
        auto page = std::make_unique<RavComponent>(RavKind::Page, u"Page%1"_s.arg(m_report.pages.size() + 1));
        page->width = kPageWidth;
        page->height = kPageHeight;
        m_page = page.get();
        m_report.pages.push_back(std::move(page));
        y = kMargin;
    }

    RavReport &m_report;
    QString m_continued;
    RavComponent *m_page = nullptr;
};

void hashComponent(QCryptographicHash &hash, const RavComponent &c)
{
    // Every field that affects the drawing is widened to double so that all of them hash as one
    // fixed-size block; the child count and text length keep the bytes of neighbouring components
    // from running together.
    const double numbers[] = {double(c.kind()), c.left, c.top, c.width, c.height, double(c.visible),
                              c.font.size, double(c.font.bold), double(c.font.italic), double(c.align),
                              double(c.wrap), c.padding, c.penWidth, double(c.penStyle),
                              double(c.penColor.rgba()), double(c.fill.isValid() ? c.fill.rgba() : 0),
                              double(c.fill.isValid()), double(c.children().size()), double(c.text.size())};
    // The doubles are hashed in the machine's own byte layout.
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(numbers), sizeof numbers));
    // The text goes in as its UTF-16 code units, two bytes each.
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(c.text.constData()), c.text.size() * 2));
    hash.addData(c.font.family.toUtf8());
    // Children are hashed depth-first in their order, so reordering components changes the digest.
    for (const std::unique_ptr<RavComponent> &child : c.children())
        hashComponent(hash, *child);
}

// What a slip shows, whatever document it was drawn in: its pages as built.
QByteArray reportDigest(const RavReport &report)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const std::unique_ptr<RavComponent> &page : report.pages)
        hashComponent(hash, *page);
    return hash.result();
}

class PdfSlipWriter final : public SlipWriter
{
public:
    SlipFormat format() const override { return SlipFormat::Pdf; }
    QString extension() const override { return u"pdf"_s; }
    QByteArray mimeType() const override { return "application/pdf"; }
    bool protects() const override { return true; }

    // Only stores the context and items for render; the first argument is unused and an empty
    // string is returned.
    QString prepare(const QString &, const SlipContext &context, const QList<SlipItem> &items) override
    {
        m_context = context;
        m_items = items;
        return {};
    }

    int batchSize() const override { return kBatch; }

    QList<SlipFileData> render(const QList<SlipSheet> &sheets) override
    {
        // The keys of protected slips take about as long as the drawing: they are
        // made on two more threads while the pages are built and drawn.
        const auto makeKeys = [](QList<SlipSheet> some) {
            QList<std::optional<PdfEncryption>> made;
            for (const SlipSheet &sheet : some)
                made.append(sheet.password.isEmpty() ? std::nullopt : makePdfEncryption(sheet.password.toUtf8()));
            return made;
        };
        std::future<QList<std::optional<PdfEncryption>>> keys[2];
        // With 5 sheets, the first thread gets sheets 0–1 and the second gets 2–4; concatenated,
        // the results line up with parts by index.
        const qsizetype halfKeys = sheets.size() / 2;
        // When no sheet has a password no thread is started, and keys[0] stays invalid.
        if (std::any_of(sheets.cbegin(), sheets.cend(), [](const SlipSheet &s) { return !s.password.isEmpty(); })) {
            keys[0] = std::async(std::launch::async, makeKeys, sheets.first(halfKeys));
            keys[1] = std::async(std::launch::async, makeKeys, sheets.mid(halfKeys));
        }
        // The slips are drawn into one document and then split, one document
        // per employee: Qt builds the subset and text map of a font once per
        // document, which costs many times the drawing of a slip.
        auto report = std::make_unique<RavReport>();
        report->name = u"Report1"_s;
        QList<SlipPdfPart> parts;
        for (const SlipSheet &sheet : sheets) {
            std::unique_ptr<RavReport> one = buildPdfSlip(m_context, m_items, sheet);
            const QString name = sheet.record.value(u"EmpName"_s).toString();
            SlipPdfPart part;
            // A part's first page is the number of pages already moved into the batch report, so
            // the ranges are consecutive and in sheet order.
            part.firstPage = int(report->pages.size());
            part.pages = int(one->pages.size());
            part.title = u"%1 %2 工资条"_s.arg(name, m_context.month);
            part.password = sheet.password;
            // The digest is taken before the pages are moved out of one.
            part.digest = reportDigest(*one);
            parts.append(std::move(part));
            for (std::unique_ptr<RavComponent> &page : one->pages)
                report->pages.push_back(std::move(page));
        }
        RavProject project;
        project.setReport(std::move(report), u"%1 工资条"_s.arg(m_context.month));
        const std::optional<QByteArray> drawn = project.renderPdfData(RavData{});
        // Drawing runs while the key threads work; get() waits for both before the keys are given
        // to the parts.
        if (keys[0].valid()) {
            const QList<std::optional<PdfEncryption>> made = keys[0].get() + keys[1].get();
            for (qsizetype i = 0; i < parts.size(); ++i)
                parts[i].encryption = made.at(i);
        }
        // A failed drawing fails every sheet with the engine's error, one entry per sheet.
        if (!drawn)
            return QList<SlipFileData>(sheets.size(), SlipFileData{std::nullopt, project.errorString()});
        // Split on two threads, each reading the drawn document on its own.
        const qsizetype half = parts.size() / 2;
        // The lambda captures by reference; drawn and parts stay alive because second.get() is
        // called before render returns.
        std::future<QList<SlipFileData>> second = std::async(std::launch::async, [&] {
            return splitSlipPdf(*drawn, m_context.month, parts.mid(half));
        });
        QList<SlipFileData> files = splitSlipPdf(*drawn, m_context.month, parts.first(half));
        // The first half's files come first and the second half's follow, matching the order of
        // the sheets.
        files.append(second.get());
        return files;
    }

    SlipCheck readBack(const QByteArray &bytes, const QString &month, const QString &password) const override
    {
        SlipCheck check;
        const PdfSlipContents pdf = openSlipPdf(bytes, password);
        // The checks run in order and only the first failure is reported; the digest is set only
        // when all of them pass.
        if (!pdf.problem.isEmpty())
            check.problem = u"工资条PDF文件无法打开（%1），没有发送"_s.arg(pdf.problem);
        else if (!password.isEmpty() && !pdf.encrypted)
            check.problem = u"工资条PDF文件没有加密，没有发送；请重新生成工资条"_s;
        else if (pdf.month.isEmpty())
            check.problem = u"工资条文件没有记录工资月度，没有发送；请重新生成 %1 月的工资条"_s.arg(month);
        else if (pdf.month != month)
            check.problem = u"工资条是 %1 月的，不是 %2 月的，没有发送"_s.arg(pdf.month, month);
        else
            check.digest = pdf.digest;
        return check;
    }

private:
    SlipContext m_context;
    QList<SlipItem> m_items;
};

} // namespace

std::unique_ptr<RavReport> buildPdfSlip(const SlipContext &context, const QList<SlipItem> &items,
                                        const SlipSheet &sheet)
{
    const QSqlRecord &record = sheet.record;
    const bool decimals = context.showFloat;
    const auto amount = [&](const QString &field) { return formatAmount(record.value(field).toDouble(), decimals); };
    const QString name = record.value(u"EmpName"_s).toString();

    auto report = std::make_unique<RavReport>();
    report->name = u"Report1"_s;
    // The continuation caption repeats the name and the month on every page after the first.
    PageBuilder b(*report, u"%1 %2 工资条（续）"_s.arg(name, monthCaption(context.month)));

    b.text(kMargin, kContent, 0.36, context.entName, 17, true, RavAlign::Center);
    // y advances a little more than each line's height, which leaves a gap between lines.
    b.y += 0.38;
    b.text(kMargin, kContent, 0.3, monthCaption(context.month) + u" 工资条"_s, 14, false, RavAlign::Center);
    b.y += 0.42;
    b.text(kMargin, kContent / 2, kRow, u"姓名：" + name, kBody, false, RavAlign::Left);
    b.text(kMargin + kContent / 2, kContent / 2, kRow, u"编号：" + record.value(u"EmpCode"_s).toString(), kBody,
           false, RavAlign::Left);
    b.y += kRow;
    b.text(kMargin, kContent, kRow, u"部门：" + record.value(u"DepartName"_s).toString(), kBody, false,
           RavAlign::Left);
    b.y += kRow + 0.04;
    b.rule(b.y, Qt::black, 0.8);

    // Earnings come from fields starting with GZ and deductions from fields starting with KK,
    // matched case-insensitively; each section lists only visible items, in the order of items.
    for (const auto &[prefix, caption, total, totalField] :
         {std::tuple(u"GZ"_s, u"应发项目"_s, u"应发合计"_s, u"YFTotal"_s),
          std::tuple(u"KK"_s, u"扣款项目"_s, u"扣款合计"_s, u"KKTotal"_s)}) {
        QList<const SlipItem *> shown;
        for (const SlipItem &item : items) {
            if (item.visible && item.field.startsWith(prefix, Qt::CaseInsensitive))
                shown.append(&item);
        }
        // The caption and item rows are drawn only when a section has visible items, but its total
        // row is always drawn.
        if (!shown.isEmpty()) {
            b.section(caption);
            for (const SlipItem *item : std::as_const(shown))
                b.row(item->name, amount(item->field));
        }
        b.row(total, amount(totalField), true);
    }

    const double net = 0.5;
    // Reserves the 0.12 gap and the 0.5 band together, 0.62 inch, so the gap and the net pay band
    // stay on one page.
    b.need(0.12 + net);
    b.y += 0.12;
    b.box(net, kNetFill, kNetFrame, 1.2);
    b.text(kMargin + 0.1, kNameWidth, net, u"实发工资"_s, 15, true, RavAlign::Left, kNetText);
    b.text(kMargin + kNameWidth, kContent - kNameWidth - 0.1, net, amount(u"GZTotal"_s), 16, true, RavAlign::Right,
           kNetText);
    b.y += net;

    // Only sheets that carry year-to-date figures get this section; its amounts are always shown
    // to two decimals.
    if (sheet.yearToDate) {
        b.section(u"本年累计（累计预扣法）"_s);
        b.row(u"累计应纳税所得额"_s, formatFixed(sheet.yearToDate->taxable, 2));
        b.row(u"累计已扣税额"_s, formatFixed(sheet.yearToDate->withheld, 2));
    }
    return report;
}

std::unique_ptr<SlipWriter> makePdfSlipWriter()
{
    return std::make_unique<PdfSlipWriter>();
}

SlipWriterFactory allSlipWriters()
{
    return [](SlipFormat format) -> std::unique_ptr<SlipWriter> {
        // Any format other than Pdf gets the Excel writer.
        return format == SlipFormat::Pdf ? makePdfSlipWriter() : makeXlsSlipWriter();
    };
}

} // namespace quor
