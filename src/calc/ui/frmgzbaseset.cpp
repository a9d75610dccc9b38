/*
 * Edits the wage items of one month's item set, or of the base set. TfrmGZBaseSet shows earnings
 * and deductions in two fixed-size grids over the models of an ItemSet. A row is edited through
 * TfrmGZSetEdit, by way of EditGZSetItem, and the result is written back into the model in memory.
 * Nothing reaches the database until saving. On save, SaveData normalises the formulas with
 * plainFormulaBrackets, offers to rewrite formulas that refer to renamed items, refuses a set with
 * a formula problem, then stores the set and records whether figures changed. The grid widths come
 * from the font, the item names and the screen width, so both grids fit side by side.
 */
#include "frmgzbaseset.h"

#include "calc/cumulativetax.h"
#include "calc/itemsetchange.h"
#include "calc/taxdeclaration.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "common/ui/elidedtooltips.h"
#include "common/messages.h"
#include "data/monthkey.h"
#include "data/session.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// These are the texts the formula buttons insert, and the texts checkTaxName inserts after asking.
const QString kTaxFormula = u"[&个税]"_s;
const QString kCumulativeTaxFormula = u"[&累计个税]"_s;
// The first entry of the declaration columns: none chosen, by the name.
const QString kDeclareByName = u"按项目名称自动"_s;

// Column widths of TGZSet as the database declares them.
constexpr int kNameLength = 50;
// Used as max lengths of the name and formula edits, so typed text fits the columns.
constexpr int kFormulaLength = 255;

// Rows each item grid shows without scrolling: every deduction.
constexpr int kVisibleGridRows = kMaxDeductionItems;
// Names longer than this many characters are elided in the grids.
constexpr int kMaxShownNameChars = 16;
// The window frame's borders on both sides.
constexpr int kWindowFrame = 16;

// Both dialogs open in the middle of the screen, not over the caller.
void centreOnScreen(QWidget *window)
{
    // The caller's top-level window picks the screen. Without one, the primary screen is used.
    const QWidget *anchor = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = anchor && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    // Without any screen the window keeps the position Qt gives it.
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    const QRect area = screen->availableGeometry();
    // The frame geometry is centred, not the client area, so the title bar counts toward the size.
    frame.moveCenter(area.center());
    // A window wider than the screen keeps its left side (and its title) on it.
    window->move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

} // namespace

// ---------------------------------------------------------------------------
// TfrmGZSetEdit

TfrmGZSetEdit::TfrmGZSetEdit(Messages &messages, QWidget *parent)
    : FormDialog(parent)
    , m_messages(messages)
    , m_editName(new QLineEdit(this))
    , m_cmbUseStu(new QComboBox(this))
    , m_editCalcStr(new QLineEdit(this))
    , m_cmbTaxStu(new QComboBox(this))
    , m_lblDeclare(new QLabel(u"申报栏目"_s, this))
    , m_cmbDeclare(new QComboBox(this))
{
    setObjectName(u"TfrmGZSetEdit"_s);
    setWindowTitle(u"修改工资设置"_s);

    m_editName->setObjectName(u"EditName"_s);
    m_editName->setMaxLength(kNameLength);
    // The filter watches the name field losing focus, to run checkTaxName.
    m_editName->installEventFilter(this);
    m_cmbUseStu->setObjectName(u"cmbUseStu"_s);
    // Index 0 means enabled and 1 disabled. setValues and EditGZSetItem map the stored value onto
    // these two.
    m_cmbUseStu->addItems({u"启用"_s, u"禁用"_s});
    m_editCalcStr->setObjectName(u"EditCalcStr"_s);
    m_editCalcStr->setMaxLength(kFormulaLength);
    const int charWidth = fontMetrics().horizontalAdvance(u"工"_s);
    // The formula field is at least 24 wide characters, so typical formulas show whole.
    m_editCalcStr->setMinimumWidth(charWidth * 24);

    QPushButton *tax = namedButton(this, u"Button3"_s, u"个税"_s);
    connect(tax, &QPushButton::clicked, this, &TfrmGZSetEdit::useTaxFormula);
    QPushButton *cumulativeTax = namedButton(this, u"Button5"_s, u"累计个税"_s);
    connect(cumulativeTax, &QPushButton::clicked, this, &TfrmGZSetEdit::useCumulativeTaxFormula);
    QPushButton *bonusTax = namedButton(this, u"Button6"_s, u"年终奖个税"_s);
    connect(bonusTax, &QPushButton::clicked, this, &TfrmGZSetEdit::useBonusTaxFormula);

    m_cmbTaxStu->setObjectName(u"cmbTaxStu"_s);
    // Each entry carries its ItemTax value as data, so taxStu() reads the value, not the position.
    for (int taxStu : {int(ItemTax::Taxable), int(ItemTax::Outside), int(ItemTax::Bonus)})
        m_cmbTaxStu->addItem(itemTaxText(taxStu), taxStu);
    m_cmbDeclare->setObjectName(u"cmbDeclare"_s);
    // The by-name entry carries an empty column, which declareColumn() hands back when no column
    // is chosen.
    m_cmbDeclare->addItem(kDeclareByName, QString());
    for (const QString &column : declarationDeductionColumns())
        m_cmbDeclare->addItem(column, column);
    // Without an item side the dialog edits as for an earning.
    m_lblDeclare->hide();
    m_cmbDeclare->hide();

    auto *hint = new QLabel(u"如：   ([基本工资]+[岗位工资])*0.15"_s, this);
    hint->setObjectName(u"lblHint"_s);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(u"工资项目名称"_s, this), 0, 0);
    grid->addWidget(m_editName, 0, 1);
    grid->addWidget(new QLabel(u"是否启用"_s, this), 1, 0);
    grid->addWidget(m_cmbUseStu, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(u"计算公式"_s, this), 2, 0);
    grid->addWidget(m_editCalcStr, 2, 1);
    auto *taxButtons = new QHBoxLayout;
    taxButtons->setSpacing(4);
    for (QPushButton *button : {tax, cumulativeTax, bonusTax})
        taxButtons->addWidget(button);
    grid->addLayout(taxButtons, 2, 2);
    grid->addWidget(hint, 3, 1, 1, 2);
    grid->addWidget(new QLabel(u"计税方式"_s, this), 4, 0);
    grid->addWidget(m_cmbTaxStu, 4, 1, Qt::AlignLeft);
    grid->addWidget(m_lblDeclare, 5, 0);
    grid->addWidget(m_cmbDeclare, 5, 1, Qt::AlignLeft);

    const FormButtons buttons = setFormLayout(grid, {u"Button1"_s, u"保存(&S)"_s});
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmGZSetEdit::save);

    setTabOrder(m_editName, m_cmbUseStu);
    setTabOrder(m_cmbUseStu, m_editCalcStr);
    setTabOrder(m_editCalcStr, tax);
    setTabOrder(tax, cumulativeTax);
    setTabOrder(cumulativeTax, bonusTax);
    setTabOrder(bonusTax, m_cmbTaxStu);
    setTabOrder(m_cmbTaxStu, m_cmbDeclare);
    setTabOrder(m_cmbDeclare, buttons.ok);
    setTabOrder(buttons.ok, buttons.cancel);
    m_editName->setFocus();
}

void TfrmGZSetEdit::setValues(const QString &name, const QString &formula, int enabledIndex)
{
    m_editName->setText(name);
    m_editCalcStr->setText(formula);
    // Any value other than 0 shows as disabled.
    m_cmbUseStu->setCurrentIndex(enabledIndex == 0 ? 0 : 1);
}

void TfrmGZSetEdit::setTax(ItemSide side, int taxStu, const QString &declareColumn)
{
    const bool deduction = side == ItemSide::Deduction;
    // A deduction is never an annual bonus.
    if (deduction && m_cmbTaxStu->count() > 2)
        m_cmbTaxStu->removeItem(2);
    // A value not in the combo, such as Bonus on a deduction after its entry is removed, gives
    // findData −1 and falls back to index 0, the first treatment.
    m_cmbTaxStu->setCurrentIndex(std::max(0, m_cmbTaxStu->findData(taxStu)));
    // A stored column not in the list falls back to the by-name entry.
    m_cmbDeclare->setCurrentIndex(std::max(0, m_cmbDeclare->findData(declareColumn)));
    // The declaration column shows only for deductions, so an earning keeps its stored column
    // untouched.
    m_lblDeclare->setVisible(deduction);
    m_cmbDeclare->setVisible(deduction);
}

int TfrmGZSetEdit::taxStu() const
{
    return m_cmbTaxStu->currentData().toInt();
}

QString TfrmGZSetEdit::declareColumn() const
{
    return m_cmbDeclare->currentData().toString();
}

QString TfrmGZSetEdit::name() const
{
    return m_editName->text();
}

QString TfrmGZSetEdit::formula() const
{
    return m_editCalcStr->text();
}

int TfrmGZSetEdit::enabledIndex() const
{
    return m_cmbUseStu->currentIndex();
}

void TfrmGZSetEdit::save()
{
    // A name of blanks would give an item without a visible title.
    if (m_editName->text().trimmed().isEmpty()) {
        m_messages.showMessage(u"请务必输入工资项目名称！"_s, MessageIcon::Warning);
        m_editName->setFocus();
        return;
    }
    // Only the name is checked here; formulas are checked when the whole set is saved.
    accept();
}

void TfrmGZSetEdit::useTaxFormula()
{
    m_editCalcStr->setText(kTaxFormula);
}

void TfrmGZSetEdit::useCumulativeTaxFormula()
{
    m_editCalcStr->setText(kCumulativeTaxFormula);
}

void TfrmGZSetEdit::useBonusTaxFormula()
{
    m_editCalcStr->setText(bonusTaxFormula());
}

void TfrmGZSetEdit::checkTaxName()
{
    const QString name = m_editName->text();
    // The name must contain both characters anywhere. "代扣个税" qualifies; "税费" does not.
    if (!name.contains(u'个') || !name.contains(u'税'))
        return;
    // Declining leaves the formula as it was.
    if (!m_messages.askYesNo(u"当前输入的项目可能是个人所得税。"_s + u"\r"_s
                                 + u"本软件支持自动计算个人所得税，是否设置为自动计算？"_s,
                             MessageIcon::Information))
        return;
    // Either method: the cumulative withholding that wages are taxed by, or the monthly table.
    if (m_messages.askYesNo(u"请选择个人所得税的计算方法："_s + u"\r"_s
                                + u"选择“是”按累计预扣法计算（[&累计个税]）；"_s + u"\r"_s
                                + u"选择“否”按月计算（[&个税]）。"_s,
                            MessageIcon::Information)) {
        // Yes chooses the cumulative withholding, and the message points to where its table and
        // deductions are set.
        m_editCalcStr->setText(kCumulativeTaxFormula);
        m_messages.showMessage(u"请打开功能 [系统参数设置]\\[个人所得税规则设置] 的“累计预扣法”页设置年度税率表，"_s
                                   + u"在 [系统参数设置]\\[专项附加扣除] 中录入专项附加扣除。"_s,
                               MessageIcon::Information);
        return;
    }
    // No chooses the monthly table formula.
    m_editCalcStr->setText(kTaxFormula);
    m_messages.showMessage(u"请打开功能 [系统参数设置]\\[个人所得税规则设置] 设置缴税规则和不纳税上限。"_s,
                           MessageIcon::Information);
}

bool TfrmGZSetEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editName && event->type() == QEvent::FocusOut) {
        // Only moving to another control of the dialog counts as leaving the
        // field; switching windows or opening its context menu does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The visibility check skips focus lost while the dialog is hidden or closing.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            checkTaxName();
    }
    return QDialog::eventFilter(watched, event);
}

bool EditGZSet(Messages &messages, QString &name, QString &formula, int &enabledIndex, QWidget *parent)
{
    // EditGZSet edits only name, formula and state. The values are handed back even when the
    // dialog is cancelled.
    TfrmGZSetEdit dialog(messages, parent);
    dialog.setValues(name, formula, enabledIndex);
    dialog.adjustSize();
    centreOnScreen(&dialog);
    const bool saved = runDialog(dialog) == QDialog::Accepted;
    name = dialog.name();
    formula = dialog.formula();
    enabledIndex = dialog.enabledIndex();
    return saved;
}

bool EditGZSetItem(Messages &messages, ItemDefinition &item, QWidget *parent)
{
    TfrmGZSetEdit dialog(messages, parent);
    // enabledIndex() of the item feeds the 0/1 state shown in the combo.
    dialog.setValues(item.gzName, item.calcStr, item.enabledIndex());
    dialog.setTax(item.side(), item.taxStu, item.declareColumn);
    dialog.adjustSize();
    centreOnScreen(&dialog);
    // On cancel the item is left exactly as passed in.
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    item.gzName = dialog.name();
    item.calcStr = dialog.formula();
    // The state is stored as showStu: 0 for enabled, 1 for disabled.
    item.showStu = dialog.enabledIndex() == 0 ? 0 : 1;
    item.taxStu = dialog.taxStu();
    // An earning's dialog has no declaration choice, so its stored column is kept.
    item.declareColumn = item.side() == ItemSide::Deduction ? dialog.declareColumn() : item.declareColumn;
    return true;
}

// ---------------------------------------------------------------------------
// TfrmGZBaseSet

TfrmGZBaseSet::TfrmGZBaseSet(TDM &dm, Messages &messages, QWidget *parent)
    : QDialog(parent)
    , m_messages(messages)
    , m_set(dm)
    , m_editGZMonth(new QLineEdit(this))
{
    setObjectName(u"TfrmGZBaseSet"_s);
    setWindowTitle(u"基本工资项目设置"_s);

    m_editGZMonth->setObjectName(u"EditGZMonth"_s);
    // The month is display only. ClickFocus keeps it out of the tab order.
    m_editGZMonth->setReadOnly(true);
    m_editGZMonth->setFocusPolicy(Qt::ClickFocus);
    m_editGZMonth->setFixedWidth(fontMetrics().horizontalAdvance(u"0"_s) * 20);

    auto *hint = new QLabel(baseMonthKey() + u"为基本的工资项，新增月度后，则可为指定月度设置与基本项不同的工资项。"_s, this);
    hint->setObjectName(u"lblHint"_s);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"所属月度"_s, this));
    top->addWidget(m_editGZMonth);
    top->addSpacing(16);
    top->addWidget(hint);
    top->addStretch();

    // Both grids show models owned by m_set, so reloading or editing the set shows up in them
    // directly.
    m_gridGZ = makeGrid(u"DBGridEh1"_s, m_set.earnings());
    m_gridKK = makeGrid(u"DBGridEh2"_s, m_set.deductions());
    // A double click edits the clicked row on that side, the same as the side's 修改(&E) button.
    connect(m_gridGZ, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { editRow(ItemSide::Earning, index.row()); });
    connect(m_gridKK, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { editRow(ItemSide::Deduction, index.row()); });

    QPushButton *editGZ = namedButton(this, u"Button3"_s, u"修改(&E)"_s);
    QPushButton *editKK = namedButton(this, u"Button4"_s, u"修改(&E)"_s);
    QPushButton *save = namedButton(this, u"Button1"_s, u"保存(&S)"_s);
    QPushButton *cancel = namedButton(this, u"Button2"_s, u"取消(&X)"_s);
    connect(editGZ, &QPushButton::clicked, this, &TfrmGZBaseSet::editEarning);
    connect(editKK, &QPushButton::clicked, this, &TfrmGZBaseSet::editDeduction);
    connect(save, &QPushButton::clicked, this, &TfrmGZBaseSet::saveAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Each group puts a grid beside its own edit button.
    auto group = [this](const QString &name, const QString &title, QTableView *grid, QPushButton *edit) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(name);
        auto *side = new QVBoxLayout;
        side->addWidget(edit);
        side->addStretch();
        auto *layout = new QHBoxLayout(box);
        layout->addWidget(grid);
        layout->addLayout(side);
        return box;
    };

    auto *groups = new QHBoxLayout;
    groups->addWidget(group(u"GroupBox1"_s, u"应发工资项目(最多30项)"_s, m_gridGZ, editGZ));
    groups->addWidget(group(u"GroupBox2"_s, u"应扣(代扣)工资项目(最多15项)"_s, m_gridKK, editKK));

    QHBoxLayout *buttons = buttonRow({save, cancel});

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    // With a fixed-size constraint the dialog always takes its layout's size hint, so a later
    // fitGrid call also resizes the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    m_gridGZ->setFocus();
}

QTableView *TfrmGZBaseSet::makeGrid(const QString &name, ItemDefinitionModel &model)
{
    auto *grid = new QTableView(this);
    grid->setObjectName(name);
    grid->setModel(&model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->setTextElideMode(Qt::ElideRight);
    grid->verticalHeader()->hide();
    // Only the first VisibleColumns model columns show; the rest hold data the grid does not
    // display.
    for (int column = ItemDefinitionModel::VisibleColumns; column < ItemDefinitionModel::ColumnCount; ++column)
        grid->setColumnHidden(column, true);

    grid->horizontalHeader()->setStretchLastSection(true);
    grid->horizontalHeader()->setHighlightSections(false);
    // The row height also sets the grid's fixed height in fitGrid.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    // No horizontal scroll bar: fitGrid sizes the columns to the grid's fixed width.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the earnings need a scroll bar; the deductions all fit.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    showElidedToolTips(grid);
    // This first fit uses the default room, before the month is loaded. ReadyData fits the grid
    // again with the room the screen leaves.
    fitGrid(grid);
    return grid;
}

void TfrmGZBaseSet::fitGrid(QTableView *grid, int room)
{
    // Sizes follow the font and the names, so captions and names are whole;
    // only a name beyond the cap is elided, with the whole name as its tool tip.
    // Where the screen is too narrow, the formula, the tax treatment and then
    // the name column give way, down to their captions.
    const QFontMetrics metrics = grid->fontMetrics();
    const QFontMetrics headerMetrics = grid->horizontalHeader()->fontMetrics();
    // The padding is two digit widths plus 8 pixels, for cell margins.
    const int pad = metrics.horizontalAdvance(u"00"_s) + 8;
    const int headerPad = headerMetrics.horizontalAdvance(u"00"_s) + 8;
    const auto header = [&](const QString &text) { return headerMetrics.horizontalAdvance(text) + headerPad; };
    // The name column is never narrower than eight wide characters.
    int names = metrics.horizontalAdvance(u"工资项目名称工资"_s);
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QString name = grid->model()->index(row, ItemDefinitionModel::NameColumn).data().toString();
        names = std::max(names, metrics.horizontalAdvance(name));
    }
    // The cap is kMaxShownNameChars (16) wide characters. Longer names are elided, and their tool
    // tip shows the whole name.
    names = std::min(names, metrics.horizontalAdvance(QString(kMaxShownNameChars, u'工')));
    // The widths follow the visible columns in order: number, name, state, formula, tax treatment.
    int widths[] = {
        std::max(header(u"序号"_s), metrics.horizontalAdvance(QString::number(kMaxEarningItems)) + pad),
        std::max(header(u"工资项目名称"_s), names + pad),
        std::max(header(u"是否启用"_s), metrics.horizontalAdvance(u"禁用"_s) + pad),
        std::max(header(u"计算公式"_s), metrics.horizontalAdvance(u"([基本工资]+[岗位工资])*0.005"_s) + pad),
        std::max(header(u"计税方式"_s), metrics.horizontalAdvance(itemTaxText(int(ItemTax::Bonus))) + pad),
    };
    // The scroll bar's width is always counted, so a grid of earnings that needs it keeps the same
    // width.
    const int frame = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    int total = frame;
    for (int width : widths)
        total += width;
    // The excess over room is taken first from the formula column, then the tax column, then the
    // name column, each down to its caption's width. For example, with total 900 and room 800, a
    // formula column 150 wider than its caption gives all 100 and the rest give 0. If it had only
    // 60 to spare, the tax column would give up to 40.
    for (const auto &[column, caption] :
         {std::pair{3, u"计算公式"_s}, std::pair{4, u"计税方式"_s}, std::pair{1, u"工资项目名称"_s}}) {
        const int give = std::min(std::max(0, total - room), widths[column] - header(caption));
        widths[column] -= give;
        total -= give;
    }
    for (int column = 0; column < ItemDefinitionModel::VisibleColumns; ++column)
        grid->setColumnWidth(column, widths[column]);
    // If the captions alone exceed the room, the grid is left wider than the room.
    grid->setFixedWidth(total);
    // The height holds the header plus kVisibleGridRows rows plus the frame, whatever the row
    // count.
    grid->setFixedHeight(grid->horizontalHeader()->sizeHint().height()
                         + kVisibleGridRows * grid->verticalHeader()->defaultSectionSize()
                         + 2 * grid->frameWidth());
}

bool TfrmGZBaseSet::ReadyData(const QString &month)
{
    // Even when loading fails, the month text and grid sizes are still set. The error is shown
    // after the dialog is sized.
    const bool ok = m_set.load(month);
    m_editGZMonth->setText(m_set.month());
    // Both grids share what the screen leaves beside the rest of the dialog and its frame.
    const QScreen *screen = parentWidget() && parentWidget()->screen() ? parentWidget()->screen()
                                                                       : QGuiApplication::primaryScreen();
    // This is the dialog width not taken by the two grids, plus the window frame.
    const int rest = sizeHint().width() - m_gridGZ->width() - m_gridKK->width() + kWindowFrame;
    // Each grid gets half of what the screen leaves. For example, 1920 available and a rest of 200
    // give 860 each. Without a screen the room is unlimited.
    m_gridRoom = screen ? (screen->availableGeometry().width() - rest) / 2 : QWIDGETSIZE_MAX;
    for (QTableView *grid : {m_gridGZ, m_gridKK}) {
        fitGrid(grid, m_gridRoom);
        // The first row is made current, so the edit buttons act on a row.
        if (grid->model()->rowCount() > 0)
            grid->setCurrentIndex(grid->model()->index(0, 0));
    }
    layout()->activate(); // the new widths give the dialog its size before it is placed
    adjustSize();
    if (!ok)
        m_messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
    return ok;
}

void TfrmGZBaseSet::offerFormulaRewrite()
{
    QList<ItemRename> accepted;
    // A rename is offered only when other formulas refer to the old name. The accepted renames are
    // collected and rewritten together afterwards.
    for (const ItemRename &rename : renamedItems(m_set)) {
        const QStringList users = itemsWithFormulaNaming(m_set, rename.from);
        if (users.isEmpty())
            continue;
        if (m_messages.askYesNo(u"工资项目["_s + rename.from + u"]改名为["_s + rename.to + u"]，以下项目的计算公式引用了["_s
                                    + rename.from + u"]：\r"_s + users.join(u'、') + u"\r是否将这些公式中的["_s + rename.from
                                    + u"]改为["_s + rename.to + u"]？"_s,
                                MessageIcon::Question))
            accepted.append(rename);
    }
    if (!accepted.isEmpty())
        rewriteFormulas(m_set, accepted);
}

bool TfrmGZBaseSet::SaveData()
{
    // plainFormulaBrackets runs first and the rename rewrite second, so the problem check sees the
    // formulas after both.
    plainFormulaBrackets(m_set);
    offerFormulaRewrite();
    // A formula that cannot be computed would give 0 in every record without a word.
    if (const std::optional<FormulaProblem> problem = findFormulaProblem(m_set)) {
        m_messages.showMessage(formulaProblemMessage(*problem), MessageIcon::Warning);
        return false;
    }
    // The modified flag is read before save, so it reflects the edits this save stores.
    const bool modified = m_set.isModified();
    if (m_set.save()) {
        // The flag is OR-ed, so an earlier successful save is not forgotten.
        m_figuresChanged = m_figuresChanged || modified;
        return true;
    }
    m_messages.showMessage(u"存储数据发生错误！"_s, MessageIcon::Error);
    return false;
}

void TfrmGZBaseSet::saveAndClose()
{
    // On any failure the dialog stays open with its message shown.
    if (SaveData())
        accept();
}

void TfrmGZBaseSet::editEarning()
{
    // Without a current row the button does nothing.
    if (m_gridGZ->currentIndex().isValid())
        editRow(ItemSide::Earning, m_gridGZ->currentIndex().row());
}

void TfrmGZBaseSet::editDeduction()
{
    if (m_gridKK->currentIndex().isValid())
        editRow(ItemSide::Deduction, m_gridKK->currentIndex().row());
}

void TfrmGZBaseSet::editRow(ItemSide side, int row)
{
    ItemDefinitionModel &model = m_set.model(side);
    // A row outside the model, such as from a stale index, is ignored.
    if (row < 0 || row >= model.rowCount())
        return;
    ItemDefinition item = model.item(row);
    if (EditGZSetItem(m_messages, item, this)) {
        // Only the model changes here; the database is written by SaveData.
        model.setItem(row, item.gzName, item.calcStr, item.enabledIndex());
        model.setTax(row, item.taxStu, item.declareColumn);
        // The grid is refitted because a new name can change the name column's width.
        fitGrid(side == ItemSide::Earning ? m_gridGZ : m_gridKK, m_gridRoom);
    }
}

bool ShowGZBaseSet(Session &session, const QString &month, QWidget *parent, bool *figuresChanged)
{
    TfrmGZBaseSet dialog(session.dm, session.messages, parent);
    // If loading fails, the dialog never opens and *figuresChanged is not written.
    if (!dialog.ReadyData(month))
        return false;
    // The dialog is centred after ReadyData has given it its final size.
    centreOnScreen(&dialog);
    const bool saved = runDialog(dialog) == QDialog::Accepted;
    // A null figuresChanged is allowed for callers that only need the saved result.
    if (figuresChanged)
        *figuresChanged = dialog.figuresChanged();
    return saved;
}

} // namespace quor
