// The record editor's controls: where each stands, at the design's
// coordinates scaled to the desktop font, and the order Tab and Enter take.
#include "frmgzdetailedit.h"

#include "yeartodaterow.h"

#include "data/idnumber.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Item positions: five columns per row; label and field y of each row.
constexpr std::array<int, 5> kColumnX = {16, 92, 168, 244, 320};
// Field width of an item; with the 6-pixel gap it makes the 76-pixel step between columns (92 − 16
// = 76).
constexpr int kItemWidth = 70;
constexpr int kItemHeight = 20;
// Labels are kLabelPitch − 2 = 74 wide, so a label reaches 4 pixels past its 70-wide field and
// ends 2 pixels before the next column (16 + 74 = 90, next column at 92).
constexpr int kLabelPitch = 76; // a name may use the gap to the next column
// Design y of a row's label and of its field, in the group box's coordinates; the label's height
// is the difference between them, e.g. 32 − 16 = 16 for the first earning row.
struct RowY
{
    int label;
    int field;
};
// Six rows of five columns give 30 earning positions; buildLayout picks a row with index / 5
// through at(), so maxItems(Earning) must not exceed 30.
constexpr std::array<RowY, 6> kEarningRows = {{{16, 32}, {56, 73}, {97, 114}, {138, 155}, {178, 195}, {218, 235}}};
// Three rows give 15 deduction positions, the limit for maxItems(Deduction).
constexpr std::array<RowY, 3> kDeductionRows = {{{13, 29}, {53, 69}, {93, 109}}};
// Caption bottom the design assumed; the measured caption is compared against it, scaled.
constexpr int kDesignCaptionBottom = 13;
// The largest downward shift of the item rows, in design pixels, before they would crowd the box's
// lower edge.
constexpr int kBoxRoom = 8; // below the last field of the deduction box

// Column widths of TGZ.
constexpr int kDepartLength = 50;
constexpr int kCodeLength = 20;
constexpr int kNameLength = 50;
constexpr int kTitleLength = 20;
constexpr int kQMLength = 50;
constexpr int kMobileLength = 30;
constexpr int kBankLength = 30;
constexpr int kEMailLength = 50;
constexpr int kIDNoLength = 30;

// The bottom of a group box's caption in its own coordinates.
int captionBottom(const QGroupBox *box)
{
    // Fills the style option as a QGroupBox fills it for painting, so the style measures the same
    // caption rect it will draw; QRect::bottom() is inclusive, hence the + 1.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box).bottom() + 1;
}

} // namespace

// Scales the corners, not the size, so rects whose design edges touch still touch after rounding.
// At m_scale 1.25, x 16 and width 70: s(16) = 20 and s(86) = lround(107.5) = 108, giving width 88.
QRect TfrmGZDetailEdit::scaled(int x, int y, int width, int height) const
{
    const auto s = [this](int v) { return int(std::lround(v * m_scale)); };
    return QRect(s(x), s(y), s(x + width) - s(x), s(y + height) - s(y));
}

QLabel *TfrmGZDetailEdit::label(const QString &name, const QString &text, int x, int y, int width, int height,
                                QWidget *parent)
{
    // Without a parent the widget goes on the dialog; the item fields pass their group box, so
    // their coordinates are relative to that box.
    auto *l = new QLabel(text, parent ? parent : this);
    l->setObjectName(name);
    l->setGeometry(scaled(x, y, width, height));
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLineEdit *TfrmGZDetailEdit::edit(const QString &name, int x, int y, int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent ? parent : this);
    e->setObjectName(name);
    e->setGeometry(scaled(x, y, width, kItemHeight));
    return e;
}

QComboBox *TfrmGZDetailEdit::combo(const QString &name, int x, int y, int width, int maxLength)
{
    auto *c = new QComboBox(this);
    c->setObjectName(name);
    // Editable, with NoInsert, so typed text is accepted as it is but never added to the list.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->lineEdit()->setMaxLength(maxLength);
    // Enter moves on (eventFilter) before the combo box or its completer can put an entry in.
    c->lineEdit()->installEventFilter(this);
    c->installEventFilter(this);
    c->setGeometry(scaled(x, y, width, kItemHeight));
    return c;
}

QPushButton *TfrmGZDetailEdit::button(const QString &name, const QString &text, int x, int y, int width, int height)
{
    QPushButton *b = namedButton(this, name, text); // Enter is handled by the dialog
    b->setGeometry(scaled(x, y, width, height));
    return b;
}

void TfrmGZDetailEdit::buildLayout()
{
    // The dialog cannot be resized; its size is the design size times m_scale.
    setFixedSize(scaled(0, 0, kDesignWidth, kDesignHeight).size());

    // Header row.
    label(u"lblMonth"_s, u"月度"_s, 8, 13, 26);
    m_editMonth = edit(u"EditMonth"_s, 36, 13, 62);
    // The month is shown only; it comes with the record.
    m_editMonth->setReadOnly(true);
    label(u"lblDepart"_s, u"部门"_s, 104, 13, 26);
    m_cmbDepart = combo(u"cmbDepart"_s, 132, 13, 100, kDepartLength);
    label(u"lblBM"_s, u"编码"_s, 238, 13, 26);
    m_editBM = edit(u"EditBM"_s, 266, 13, 62);
    m_editBM->setMaxLength(kCodeLength);
    label(u"lblEmpName"_s, u"姓名"_s, 334, 13, 26);
    m_cmbEmpName = combo(u"cmbEmpName"_s, 362, 13, 84, kNameLength);
    label(u"lblZWName"_s, u"职务"_s, 452, 13, 26);
    m_cmbZWName = combo(u"cmbZWName"_s, 480, 13, 75, kTitleLength);

    // Attendance row.
    m_lblWorkDays = label(u"lblWorkDays"_s, u"出勤天数"_s, 8, 40, 52);
    m_editWorkDays = edit(u"EditWorkDays"_s, 60, 40, 54);
    m_lblWorkHours = label(u"lblWorkHours"_s, u"出勤小时"_s, 120, 40, 52);
    m_editWorkHours = edit(u"EditWorkHours"_s, 172, 40, 54);
    m_lblOneDayMOney = label(u"lblOneDayMOney"_s, u"工资/天"_s, 232, 40, 64);
    m_editOneDayMOney = edit(u"EditOneDayMOney"_s, 296, 40, 70);
    // Two design pixels above the fields and 25 high, so the button straddles the attendance row.
    m_button5 = button(u"Button5"_s, u"第一应发项目=出勤时间X单价"_s, 372, 38, 187);

    // Item boxes.
    m_boxEarnings = new QGroupBox(u"应发工资项目"_s, this);
    m_boxEarnings->setObjectName(u"GroupBox1"_s);
    m_boxEarnings->setGeometry(scaled(8, 72, 401, 265));
    m_boxDeductions = new QGroupBox(u"应扣代扣工资项目"_s, this);
    m_boxDeductions->setObjectName(u"GroupBox2"_s);
    m_boxDeductions->setGeometry(scaled(8, 344, 401, 137));
    // The design's caption ended above y = 13; a taller caption font moves the
    // items down, within the room the boxes leave below their last row.
    const int titleBottom = std::max(captionBottom(m_boxEarnings), captionBottom(m_boxDeductions));
    // The shift is the measured caption bottom minus the scaled 13, clamped to [0, scaled 8]. At
    // scale 1 a caption ending at 17 moves the items 4 down, one ending at 25 only 8, and one
    // ending at 10 not at all.
    const int shift = std::clamp(titleBottom - scaled(0, 0, 0, kDesignCaptionBottom).height(), 0,
                                 scaled(0, 0, 0, kBoxRoom).height());
    for (ItemSide side : kItemSides) {
        const bool earning = side == ItemSide::Earning;
        QGroupBox *box = earning ? m_boxEarnings : m_boxDeductions;
        for (int index = 0; index < maxItems(side); ++index) {
            // The object names use controlNumber, not the index, e.g. earning index 10 (position
            // 11) becomes Label31/MaskEdit31.
            const int n = controlNumber(side, index + 1);
            // index / 5 picks the row and index % 5 the column: index 12 is the third row, third
            // column, x 168.
            const RowY row = earning ? kEarningRows.at(index / 5) : kDeductionRows.at(index / 5);
            const int x = kColumnX.at(index % 5);
            Position &p = position(side, index);
            p.label = label(u"Label"_s + QString::number(n), QString(), x, row.label, kLabelPitch - 2,
                            row.field - row.label, box);
            p.edit = edit(u"MaskEdit"_s + QString::number(n), x, row.field, kItemWidth, box);
            // The shift is already in pixels and is added after scaled(), so it is not scaled a
            // second time.
            p.label->move(p.label->pos() + QPoint(0, shift));
            p.edit->move(p.edit->pos() + QPoint(0, shift));
            p.edit->installEventFilter(this);
            m_numericEdits.insert(p.edit);
            connect(p.edit, &QLineEdit::textChanged, this, [this, side, index](const QString &text) {
                // Fields past the month's item count still exist (hidden); the check keeps their
                // text out of the calculation.
                if (index < m_calc.items(side).size())
                    m_calc.setValue({side, index}, text);
            });
            // Every position starts hidden; only the ones that get an item are shown.
            p.label->hide();
            p.edit->hide();
        }
    }
    m_button3 = button(u"Button3"_s, u"应发工资不满1月自动计算"_s, 413, 80, 146);
    m_button4 = button(u"Button4"_s, u"调用系统计算器"_s, 413, 352, 146);

    // Totals.
    label(u"lblYF"_s, u"应发合计"_s, 8, 490, 52);
    m_editYF = edit(u"EditYF"_s, 60, 490, 84);
    label(u"lblKK"_s, u"应扣合计"_s, 154, 490, 52);
    m_editKK = edit(u"EditKK"_s, 206, 490, 84);
    label(u"lblSF"_s, u"实发工资"_s, 300, 490, 52);
    m_editSF = edit(u"EditSF"_s, 352, 490, 84);
    // The totals are computed, never typed.
    for (QLineEdit *e : {m_editYF, m_editKK, m_editSF})
        e->setReadOnly(true);

    // Contact rows.
    label(u"lblMobileCode"_s, u"手机号码"_s, 8, 519, 52);
    m_editMobileCode = edit(u"EditMobileCode"_s, 60, 519, 150);
    m_editMobileCode->setMaxLength(kMobileLength);
    label(u"lblBankNo"_s, u"银行帐号"_s, 220, 519, 52);
    m_editBankNo = edit(u"EditBankNo"_s, 272, 519, 283);
    m_editBankNo->setMaxLength(kBankLength);
    label(u"lblQM"_s, u"备注信息"_s, 8, 547, 52);
    m_editQM = edit(u"EditQM"_s, 60, 547, 220);
    m_editQM->setMaxLength(kQMLength);
    label(u"lblEMail"_s, u"电子邮件"_s, 8, 575, 52);
    m_editEMail = edit(u"EditEMail"_s, 60, 575, 220);
    m_editEMail->setMaxLength(kEMailLength);
    m_editEMail->setToolTip(u"需要自动发送电子工资条时设定"_s);
    // The ID document, as the tax declaration needs it, in a column of its own at the right.
    label(u"lblIDType"_s, u"证件类型"_s, 288, 547, 52);
    // Built without combo(): a fixed, non-editable list of document types with no length limit.
    m_cmbIDType = new QComboBox(this);
    m_cmbIDType->setObjectName(u"cmbIDType"_s);
    m_cmbIDType->addItems(idDocumentTypes());
    m_cmbIDType->setGeometry(scaled(340, 547, 215, kItemHeight));
    m_cmbIDType->installEventFilter(this); // Enter moves on
    label(u"lblIDNo"_s, u"证件号码"_s, 288, 575, 52);
    m_editIDNo = edit(u"EditIDNo"_s, 340, 575, 215);
    m_editIDNo->setMaxLength(kIDNoLength);

    // Bottom strip.
    auto *strip = new QFrame(this);
    strip->setObjectName(u"Panel1"_s);
    strip->setFrameShape(QFrame::StyledPanel);
    strip->setGeometry(scaled(0, kDesignHeight - 41, kDesignWidth, 41));
    // lower() keeps the strip behind every sibling, so the two buttons placed on it stay visible
    // and clickable.
    strip->lower();
    m_button1 = button(u"Button1"_s, u"保存(&S)"_s, 379, kDesignHeight - 33, 80);
    m_button2 = button(u"Button2"_s, u"取消(&X)"_s, 469, kDesignHeight - 33, 80);

    // The rate and the item values take only what a number is typed with.
    m_numericEdits.insert(m_editOneDayMOney);
    m_editOneDayMOney->installEventFilter(this);
    // Every entry is a QLineEdit; with the input method off they get typed text as key events,
    // which the event filter can screen.
    for (QObject *o : std::as_const(m_numericEdits))
        static_cast<QWidget *>(o)->setAttribute(Qt::WA_InputMethodEnabled, false);

    connect(m_button1, &QPushButton::clicked, this, &TfrmGZDetailEdit::SaveData);
    connect(m_button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_button3, &QPushButton::clicked, this, &TfrmGZDetailEdit::proRata);
    connect(m_button4, &QPushButton::clicked, this, &TfrmGZDetailEdit::startCalculator);
    connect(m_button5, &QPushButton::clicked, this, &TfrmGZDetailEdit::rateTimesTime);
}

void TfrmGZDetailEdit::arrangeTabOrder()
{
    QList<QWidget *> order = {m_editMonth, m_cmbDepart, m_editBM, m_cmbEmpName, m_cmbZWName};
    // The fifth earning row and the second deduction row run right to left.
    for (int p = 1; p <= kMaxEarningItems; ++p)
        order.append(itemEdit(ItemSide::Earning, p >= 21 && p <= 25 ? 46 - p : p));
    for (int p = 1; p <= kMaxDeductionItems; ++p)
        order.append(itemEdit(ItemSide::Deduction, p >= 6 && p <= 10 ? 16 - p : p));
    // The contact fields come before 保存, so that a record is filled in one pass.
    order << m_editYF << m_editKK << m_editSF << m_editMobileCode << m_editBankNo << m_editQM << m_editEMail
          << m_cmbIDType << m_editIDNo
          << m_button1 << m_button2 << m_button3 << m_button4 << m_editWorkDays << m_editWorkHours
          << m_editOneDayMOney << m_button5;
    // Chains each widget to the one after it, making the list the whole Tab order.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// Earnings 1–10 map to 1–10, 11–20 to 31–40 and 21 on to 51 on; deductions 1–5 map to 11–15, 6–10
// to 41–45 and 11 on to 71 on. Earning 25 is control 55, deduction 12 is 72.
int TfrmGZDetailEdit::controlNumber(ItemSide side, int position)
{
    if (side == ItemSide::Earning) {
        if (position <= 10)
            return position;
        return position <= 20 ? position + 20 : position + 30;
    }
    if (position <= 5)
        return position + 10;
    return position <= 10 ? position + 35 : position + 60;
}

TfrmGZDetailEdit::Position &TfrmGZDetailEdit::position(ItemSide side, int index)
{
    // index is 0-based; at() throws for an index outside the array.
    return side == ItemSide::Earning ? m_earnings.at(index) : m_deductions.at(index);
}

const TfrmGZDetailEdit::Position &TfrmGZDetailEdit::position(ItemSide side, int index) const
{
    return side == ItemSide::Earning ? m_earnings.at(index) : m_deductions.at(index);
}

QLineEdit *TfrmGZDetailEdit::itemEdit(ItemSide side, int position) const
{
    // Positions are 1-based, so position 1 is array element 0.
    return this->position(side, position - 1).edit;
}

QLabel *TfrmGZDetailEdit::itemLabel(ItemSide side, int position) const
{
    return this->position(side, position - 1).label;
}

void TfrmGZDetailEdit::buildYearToDateRow()
{
    // Below the deduction box, between it and the totals, which move down to make room.
    m_yearRow = new YearToDateRow(int(std::lround(10 * m_scale)), this);
    m_yearRow->setGeometry(scaled(8, 486, 551, kItemHeight + 2));
    m_yearRow->hide();
}

void TfrmGZDetailEdit::showYearToDateRow()
{
    // The flag makes every call after the first do nothing, so the row is inserted, 26 design
    // pixels high, only once.
    if (m_yearRowShown)
        return;
    m_yearRowShown = true;
    m_yearRow->insertAt(scaled(0, 486, 0, 0).top(), scaled(0, 0, 0, 26).height());
}

} // namespace quor
