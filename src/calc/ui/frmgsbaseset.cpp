/*
 * Edits the income tax rules. One dialog holds the tax-free threshold and three bracket pages
 * (monthly, annual cumulative, bonus), and each page keeps its own TaxRules for its TaxTable.
 * ShowGSBaseSet creates the dialog, wires the special-deductions button, calls ReadyData to load
 * every page and the threshold, then runs it modally. Pages add or change a bracket through the
 * one-bracket edit dialog and can delete only the last bracket. The threshold is stored when its
 * field loses focus and again when the dialog closes, but only if the user typed a different text.
 */
#include "frmgsbaseset.h"

#include "frmzxkcset.h"
#include "yearrecalc.h"

#include "exchange/exportsave.h"
#include "exchange/ui/listsender.h"
#include "print/ui/frmpreview.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "common/messages.h"
#include "common/numtext.h"
#include "data/session.h"

#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Masks of the amounts: optional digits, a point, two decimals; blanks shown as "_".
const QString kAmountMask = u"999999999.99;_"_s;
// The rate takes up to two digits before the point and two after.
const QString kRateMask = u"99.99;_"_s;
const QString kThresholdMask = u"9999999.99;_"_s;

} // namespace

// The bound's caption depends on the table, through taxBoundTitle.
TfrmGSBaseSetEdit::TfrmGSBaseSetEdit(QWidget *parent, TaxTable table)
    : FormDialog(parent)
    , m_cmbClassIdx(new QComboBox(this))
    , m_lblYNSTotal(new QLabel(taxBoundTitle(table), this))
    , m_editYNSTotal(maskedEdit(this, u"EditYNSTotal"_s, kAmountMask, 12))
    , m_editSLRate(maskedEdit(this, u"EditSLRate"_s, kRateMask, 12))
    , m_editSQKCS(maskedEdit(this, u"EditSQKCS"_s, kAmountMask, 12))
{
    setObjectName(u"TfrmGSBaseSetEdit"_s);
    setWindowTitle(u"新增/修改个税设置"_s);
    m_cmbClassIdx->setObjectName(u"cmbClassIdx"_s);
    // Classes 1 to kMaxTaxBrackets are listed, but the combo is disabled: the class comes from
    // setBracket, never from the user.
    for (int i = 1; i <= kMaxTaxBrackets; ++i)
        m_cmbClassIdx->addItem(QString::number(i));
    m_cmbClassIdx->setEnabled(false);

    auto *form = new QFormLayout;
    form->addRow(u"等级"_s, m_cmbClassIdx);
    form->addRow(m_lblYNSTotal, m_editYNSTotal);
    form->addRow(u"税率(%)"_s, m_editSLRate);
    form->addRow(u"速算扣除数"_s, m_editSQKCS);

    const FormButtons buttons = setFormLayout(form, {u"Button1"_s, u"确认(&E)"_s});
    // OK closes without checks; unreadable amounts show up as an empty result from bracket().
    connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
    m_editYNSTotal->setFocus();
}

void TfrmGSBaseSetEdit::setBracket(const TaxBracket &bracket, bool adding)
{
    m_bracket = bracket;
    // Classes are 1-based and combo indexes 0-based, so class 3 selects index 2.
    m_cmbClassIdx->setCurrentIndex(bracket.classIdx - 1);
    if (adding) {
        m_editYNSTotal->clear();
        m_editSLRate->clear();
        m_editSQKCS->clear();
    } else {
        m_editYNSTotal->setText(formatFixed(bracket.ynsTotal, 2));
        m_editSLRate->setText(formatFixed(bracket.slRate, 2));
        m_editSQKCS->setText(formatFixed(bracket.sqkcs, 2));
    }
}

std::optional<TaxBracket> TfrmGSBaseSetEdit::bracket() const
{
    const std::optional<double> total = readNumberText(m_editYNSTotal->text());
    const std::optional<double> rate = readNumberText(m_editSLRate->text());
    const std::optional<double> deduction = readNumberText(m_editSQKCS->text());
    if (!total || !rate || !deduction)
        return std::nullopt;
    // Starting from the stored bracket keeps any fields this dialog does not show.
    TaxBracket result = m_bracket;
    result.classIdx = m_cmbClassIdx->currentIndex() + 1;
    result.ynsTotal = *total;
    result.slRate = *rate;
    result.sqkcs = *deduction;
    return result;
}

TaxBracketPage::TaxBracketPage(TDM &dm, Messages &messages, TaxTable table, QWidget *parent)
    : QWidget(parent)
    , m_table(table)
    , m_rules(dm, table)
    , m_messages(messages)
    , m_model(new TaxBracketModel(this, table))
    , m_grid(new QTableView(this))
{
    // The suffix names the page's buttons: cmdAdd, cmdAddLJ or cmdAddJJ for the monthly, annual
    // and bonus tables.
    const QString suffix = table == TaxTable::Annual ? u"LJ"_s : table == TaxTable::Bonus ? u"JJ"_s : QString();
    setObjectName(suffix.isEmpty() ? u"TabMonth"_s : u"Tab"_s + suffix);
    m_grid->setObjectName(table == TaxTable::Annual ? u"DBGridEh2"_s
                          : table == TaxTable::Bonus ? u"DBGridEh3"_s
                                                     : u"DBGridEh1"_s);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A double click edits the current row, the same as 修改(&E).
    connect(m_grid, &QTableView::doubleClicked, this, &TaxBracketPage::editBracket);

    QPushButton *add = namedButton(this, u"cmdAdd"_s + suffix, u"新增(&A)"_s);
    QPushButton *edit = namedButton(this, u"cmdEdit"_s + suffix, u"修改(&E)"_s);
    QPushButton *remove = namedButton(this, u"cmdDelete"_s + suffix, u"删除(&D)"_s);
    connect(add, &QPushButton::clicked, this, &TaxBracketPage::addBracket);
    connect(edit, &QPushButton::clicked, this, &TaxBracketPage::editBracket);
    connect(remove, &QPushButton::clicked, this, &TaxBracketPage::deleteBracket);

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, edit, remove})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
}

void TaxBracketPage::reload()
{
    // The rules are read again from the database before the grid is rebuilt from them.
    m_rules.reload();
    refreshGrid();
}

void TaxBracketPage::refreshGrid()
{
    // The model gets a fresh copy of the brackets, so the grid shows only what m_rules now holds.
    m_model->setBrackets(m_rules.brackets());
    // As a freshly opened table, the first row is current, so 修改(&E) has a row.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TaxBracketPage::addBracket()
{
    EditGSModel(true);
}

void TaxBracketPage::editBracket()
{
    // Editing does nothing without a current row, which happens on an empty table.
    if (!m_grid->currentIndex().isValid())
        return;
    EditGSModel(false);
}

void TaxBracketPage::EditGSModel(bool adding)
{
    TaxBracket current;
    if (adding) {
        // nextClassIdx() returns 0 when the table has no room for another class, and then the add
        // is refused.
        current.classIdx = m_rules.nextClassIdx();
        if (current.classIdx == 0) {
            m_messages.showMessage(u"个税规则最多设置9个等级，不能再增加！"_s, MessageIcon::Warning);
            return;
        }
    } else {
        const int row = m_grid->currentIndex().row();
        // The row is checked against the rules' list so a grid index that no longer matches a
        // bracket is ignored.
        if (row < 0 || row >= m_rules.brackets().size())
            return;
        current = m_rules.brackets().at(row);
    }

    TfrmGSBaseSetEdit dialog(this, m_table);
    dialog.setBracket(current, adding);
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const std::optional<TaxBracket> bracket = dialog.bracket();
    // The row is read before refreshGrid, which moves the current row back to the first.
    const int edited = m_grid->currentIndex().row();
    // An unreadable bracket counts as a failed store without touching the rules, so it gets the
    // same error message.
    const bool stored = bracket && (adding ? m_rules.add(*bracket) : m_rules.update(*bracket));
    if (!stored)
        m_messages.showMessage(u"存储数据发生错误！"_s, MessageIcon::Error);
    refreshGrid();
    // A new bracket is expected at the end of the list. With an empty list, size − 1 = −1 is
    // clamped to row 0.
    const int row = adding ? int(m_rules.brackets().size()) - 1 : edited;
    m_grid->setCurrentIndex(m_model->index(std::max(row, 0), 0));
}

void TaxBracketPage::deleteBracket()
{
    if (m_rules.brackets().isEmpty()) {
        m_messages.showMessage(u"没有可删除记录！"_s);
        return;
    }
    // The last row is made current before the question, so the user sees the one bracket that will
    // go.
    m_grid->setCurrentIndex(m_model->index(int(m_rules.brackets().size()) - 1, 0));
    if (!m_messages.askYesNo(u"将删除最后1条，是否继续？"_s))
        return;
    // Only the last bracket is removed, which keeps the remaining classes numbered without gaps.
    m_rules.deleteLast();
    refreshGrid();
}

TfrmGSBaseSet::TfrmGSBaseSet(TDM &dm, Messages &messages, QWidget *parent)
    : QDialog(parent)
    , m_rules(dm)
    , m_messages(messages)
    , m_editGSLimit(maskedEdit(this, u"EditGSLimit"_s, kThresholdMask, 12))
    , m_tabs(new QTabWidget(this))
    , m_monthly(new TaxBracketPage(dm, messages, TaxTable::Monthly, this))
    , m_annual(new TaxBracketPage(dm, messages, TaxTable::Annual, this))
    , m_bonus(new TaxBracketPage(dm, messages, TaxTable::Bonus, this))
{
    setObjectName(u"TfrmGSBaseSet"_s);
    setWindowTitle(u"个税计算规则设置"_s);
    // The size grip lets the user enlarge the fixed starting size set at the end of the
    // constructor.
    setSizeGripEnabled(true);
    // Leaving the field stores it; editingFinished is not enough, as Qt holds a
    // mask with blanks between digits for incomplete input.
    m_editGSLimit->installEventFilter(this);

    // The monthly table with its threshold.
    auto *monthPage = new QWidget(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"个税不征收上限"_s, monthPage));
    top->addWidget(m_editGSLimit);
    top->addStretch();
    auto *monthLayout = new QVBoxLayout(monthPage);
    monthLayout->addLayout(top);
    monthLayout->addWidget(m_monthly, 1);

    // The annual table of the cumulative withholding.
    auto *annualPage = new QWidget(this);
    auto *note = new QLabel(u"工资项目公式为 [&累计个税] 时按累计预扣法计算：本年累计收入减去每月5000元减除费用、"
                            "专项附加扣除等后，按下表计算累计应纳税额，再减去本年已预扣的税额。"_s,
                            annualPage);
    note->setObjectName(u"lblLJHint"_s);
    note->setWordWrap(true);
    QPushButton *special = namedButton(annualPage, u"cmdZXKC"_s, u"专项附加扣除…"_s);
    // The signal is handled in ShowGSBaseSet, which owns the session the deductions dialog needs.
    connect(special, &QPushButton::clicked, this, &TfrmGSBaseSet::specialDeductionsRequested);
    auto *annualLayout = new QVBoxLayout(annualPage);
    annualLayout->addWidget(note);
    annualLayout->addWidget(m_annual, 1);
    auto *specialRow = new QHBoxLayout;
    specialRow->addWidget(special);
    specialRow->addStretch();
    annualLayout->addLayout(specialRow);

    m_tabs->setObjectName(u"PageControl1"_s);
    m_tabs->addTab(monthPage, u"按月计算 [&&个税]"_s); // "&&": no mnemonic
    m_tabs->addTab(annualPage, u"累计预扣法 [&&累计个税]"_s);

    // The monthly-converted table of the annual bonus taxed apart.
    auto *bonusPage = new QWidget(this);
    auto *bonusNote = new QLabel(u"工资项目公式为 [&年终奖个税] 时，计税方式为“全年一次性奖金”的应发项目合计单独计税："
                                 "奖金除以12后按下表确定税率和速算扣除数，税额＝奖金×税率－速算扣除数。"_s,
                                 bonusPage);
    bonusNote->setObjectName(u"lblJJHint"_s);
    bonusNote->setWordWrap(true);
    auto *bonusLayout = new QVBoxLayout(bonusPage);
    bonusLayout->addWidget(bonusNote);
    bonusLayout->addWidget(m_bonus, 1);
    m_tabs->addTab(bonusPage, u"全年一次性奖金 [&&年终奖个税]"_s);

    QPushButton *print = namedButton(this, u"Button7"_s, u"打印明细表"_s);
    QPushButton *excel = namedButton(this, u"Button1"_s, u"发送Excel"_s);
    QPushButton *close = namedButton(this, u"Button2"_s, u"关闭(&X)"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // "打印明细表": the bracket list of the page shown under the dialog's caption.
    connect(print, &QPushButton::clicked, this, [this] {
        // The preview and export both follow the tab being shown, through currentPage().
        const TaxBracketPage *page = currentPage();
        ShowGridPreview(m_messages, windowTitle(), gridOf(*page->grid(), false), this);
    });

    // "发送Excel": the bracket list of the page shown as a quick export.
    connect(excel, &QPushButton::clicked, this, [this, databaseFolder = dm.folder().path(u"DB"_s)] {
        const TaxBracketPage *page = currentPage();
        // The export file name depends on which table is shown.
        const QString name = page == m_annual ? u"个税年度税率表"_s
                             : page == m_bonus ? u"年终奖个税税率表"_s
                                               : u"个税税率表"_s;
        // The database folder was captured when the dialog was built, so the lambda does not keep
        // a reference to dm.
        sendToExcel(m_messages, databaseFolder, exportListOf(*page->grid()->model()), ListExportKind::Quick, {},
                    exportFileName(name, {}));
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {print, excel, close})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);
    resize(680, 540); // all seven brackets of either table without scrolling
}

TaxBracketPage *TfrmGSBaseSet::currentPage() const
{
    // The tab indexes follow the addTab order: 0 monthly, 1 annual, 2 bonus.
    return m_tabs->currentIndex() == 1 ? m_annual : m_tabs->currentIndex() == 2 ? m_bonus : m_monthly;
}

void TfrmGSBaseSet::ReadyData()
{
    m_monthly->reload();
    m_annual->reload();
    m_bonus->reload();
    // A failed lookup is reported, but its value still fills the field and becomes the stored
    // baseline.
    const Lookup threshold = m_rules.thresholdText();
    if (threshold.failed())
        m_messages.showMessage(threshold.failureText(), MessageIcon::Error);
    // This baseline lets storeThreshold skip writing a text that matches what was loaded.
    m_storedThreshold = threshold.value;
    m_editGSLimit->setText(m_storedThreshold);
}

void TfrmGSBaseSet::storeThreshold()
{
    // Only what the user typed: the mask may show a stored value altered
    // (no sign, at most 7 digits), and that must not be written back.
    if (!m_editGSLimit->isModified())
        return;
    // The modified flag is cleared before comparing, so the next focus-out or the close does not
    // store the same text again.
    const QString text = m_editGSLimit->text();
    m_editGSLimit->setModified(false);
    if (text == m_storedThreshold)
        return;
    // The text is written as typed. The mask limits it to digits, a point and two decimals.
    m_rules.storeThreshold(text);
    m_storedThreshold = text;
}

bool TfrmGSBaseSet::eventFilter(QObject *watched, QEvent *event)
{
    // The event still goes on to the base class, so the field loses focus as usual.
    if (watched == m_editGSLimit && event->type() == QEvent::FocusOut)
        storeThreshold();
    return QDialog::eventFilter(watched, event);
}

void TfrmGSBaseSet::done(int result)
{
    // A threshold typed just before closing is stored too, not only on leaving the field.
    storeThreshold();
    // The threshold is stored before the base class closes the dialog, whether the dialog was
    // accepted or rejected.
    QDialog::done(result);
}

void ShowGSBaseSet(Session &session, QWidget *parent)
{
    // The dialog lives on the stack. The lambda below captures it by reference, which holds only
    // while runDialog runs.
    TfrmGSBaseSet dialog(session.dm, session.messages, parent);
    QObject::connect(&dialog, &TfrmGSBaseSet::specialDeductionsRequested, &dialog,
                     [&session, &dialog] {
                         // Changed deductions make the year's stored tax stale, as from the menu.
                         const int year = QDate::currentDate().year();
                         // From this dialog the year is always the current calendar year, and the
                         // stored tax is offered for recalculation only when ShowZXKCSet returns
                         // true.
                         if (ShowZXKCSet(session, year, &dialog))
                             offerYearRecalcForDeductions(session, year);
                     });
    // ReadyData must come before runDialog, since the pages start empty.
    dialog.ReadyData();
    runDialog(dialog);
}

} // namespace quor
