/*
 * Builds the parameter dialog as a grid of captioned rows and moves a ParaForm in and out of its
 * controls: setForm fills them, form() reads them back. ShowParaSet loads the stored form, shows
 * the load failure through the session's messages and stops, or else runs the dialog modally.
 * Saving hands the current form to saveParaForm with the session's dm, state and messages. The
 * dialog closes only when that reports Saved. The top margin lives in the spin box, and
 * showTopPosMillimetres copies its value into the read-only edit and the label after each change.
 */
#include "frmparaset.h"

#include "common/ui/dialogrunner.h"
#include "data/session.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Three digits, a point, two digits; blanks count as nothing.
const QString kMillimetreMask = u"000.00; "_s;

QLineEdit *millimetreEdit(QWidget *parent, const QString &name)
{
    // Fixed at its minimum width so the row's stretch, not the edit, takes any spare room.
    QLineEdit *edit = maskedEdit(parent, name, kMillimetreMask, 6);
    edit->setFixedWidth(edit->minimumWidth());
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

// Right-aligned in the mask: "  0.00" rather than "0  .00".
void setMillimetres(QLineEdit *edit, const QString &text)
{
    // Pads on the left to the mask's six places; rightJustified does not truncate by default, so
    // longer text is kept whole.
    edit->setText(text.rightJustified(6, u' '));
}

// Only the unit box is made editable. AdjustToContents sizes each box to its longest item.
QComboBox *listBox(QWidget *parent, const QString &name, const QStringList &items, bool editable = false)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setEditable(editable);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QLabel *millimetreUnit(QWidget *parent)
{
    return new QLabel(u"毫米"_s, parent);
}

} // namespace

TfrmParaSet::TfrmParaSet(Session &session, QWidget *parent)
    : FormDialog(parent)
    , m_session(session)
    , m_editEntName(new QLineEdit(this))
    , m_editBillHeight(millimetreEdit(this, u"EditBillHeight"_s))
    , m_cmbPrintDays(listBox(this, u"cmbPrintDays"_s, printDaysItems()))
    , m_cmbJJUnit(listBox(this, u"cmbJJUnit"_s, jjUnitItems(), true))
    , m_cmbShowFloat(listBox(this, u"cmbShowFloat"_s, showFloatItems()))
    , m_cmbShowXH(listBox(this, u"cmbSHowXH"_s, showXHItems()))
    , m_cmbNameOnTitle(listBox(this, u"cmbNameOnTitle"_s, nameOnTitleItems()))
    , m_editTopPos(new QLineEdit(this))
    , m_upDown1(new QSpinBox(this))
    , m_label12(new QLabel(this))
    , m_editParagraph(millimetreEdit(this, u"EditParagraph"_s))
    , m_editPaperWidth(millimetreEdit(this, u"EditpaperWidth"_s))
    , m_editStepTitleGrid(millimetreEdit(this, u"EditStepTitleGrid"_s))
    , m_cmbPrintOrientation(listBox(this, u"cmbPrintOrientation"_s, printOrientationItems()))
{
    setObjectName(u"TfrmParaSet"_s);
    setWindowTitle(u"基本参数设置"_s);
    m_editEntName->setObjectName(u"EditEntName"_s);
    // Room for 24 wide characters of a company name.
    m_editEntName->setMinimumWidth(m_editEntName->fontMetrics().horizontalAdvance(u"公"_s) * 24);
    // Lets eventFilter see the key presses of this edit.
    m_editEntName->installEventFilter(this);

    // "标准高度": the usual paper heights.
    auto *presets = new QMenu(this);
    presets->setObjectName(u"PopupHeight"_s);
    // Each action captures its own name. A name with no preset gives an empty string, which
    // setMillimetres pads to six blanks, read by the mask as nothing.
    for (const QString &name : heightPresetNames()) {
        QAction *preset = presets->addAction(name);
        preset->setObjectName(u"mnuHeight"_s + name);
        connect(preset, &QAction::triggered, this,
                [this, name] { setMillimetres(m_editBillHeight, heightPreset(name).value_or(QString())); });
    }
    QPushButton *standardHeight = namedButton(this, u"btnStdHeight"_s, u"标准高度"_s);
    // Clicking the button pops the preset menu; it has no action of its own.
    standardHeight->setMenu(presets);

    QPushButton *a4Width = namedButton(this, u"btnA4Width"_s, u"A4宽度"_s);
    connect(a4Width, &QPushButton::clicked, this, [this] { setMillimetres(m_editPaperWidth, a4WidthText()); });

    // The margin is typed nowhere: the arrows set it.
    m_editTopPos->setObjectName(u"EditTopPos"_s);
    m_editTopPos->setReadOnly(true);
    m_editTopPos->setMaximumWidth(m_editTopPos->fontMetrics().horizontalAdvance(u"0"_s) * 6);
    m_upDown1->setObjectName(u"UpDown1"_s);
    // The value starts at the lower bound. This happens before the connect below, so no signal
    // updates the display yet.
    m_upDown1->setRange(minTopPos, maxTopPos);
    m_upDown1->setValue(minTopPos);
    m_upDown1->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // As wide as it is tall, so only the arrows fit; its own text is hidden next, leaving the
    // value shown only in m_editTopPos.
    m_upDown1->setFixedWidth(m_upDown1->sizeHint().height()); // the arrows only
    if (auto *arrowsText = m_upDown1->findChild<QLineEdit *>())
        arrowsText->setVisible(false);
    // Each arrow step rewrites the edit and the label.
    connect(m_upDown1, &QSpinBox::valueChanged, this, &TfrmParaSet::showTopPosMillimetres);
    m_label12->setObjectName(u"Label12"_s);
    m_label12->setContentsMargins(12, 0, 0, 0);
    m_cmbJJUnit->setMinimumWidth(m_cmbJJUnit->fontMetrics().horizontalAdvance(u"件"_s) * 8);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    int row = 0;
    // The helper reads row by reference, so each call needs a ++row after it or rows overlap. The
    // label's buddy is the first widget, so every call must pass at least one. The label is
    // returned so a caller can hide it.
    const auto addRow = [&](const QString &caption, std::initializer_list<QWidget *> widgets) {
        auto *label = new QLabel(caption, this);
        auto *line = new QHBoxLayout;
        line->setSpacing(6); // a unit apart from its field, as it reads
        for (QWidget *widget : widgets)
            line->addWidget(widget);
        // The stretch keeps the fields packed to the left of the row.
        line->addStretch();
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addLayout(line, row, 1);
        label->setBuddy(*widgets.begin());
        return label;
    };
    addRow(u"公司名称"_s, {m_editEntName});
    ++row;
    addRow(u"纸张高度"_s, {m_editBillHeight, millimetreUnit(this), standardHeight});
    ++row;
    addRow(u"打印出勤时间及单价"_s, {m_cmbPrintDays});
    ++row;
    addRow(u"单位"_s, {m_cmbJJUnit});
    ++row;
    addRow(u"是否显示和打印小数"_s, {m_cmbShowFloat});
    ++row;
    addRow(u"是否显示和打印序号"_s, {m_cmbShowXH});
    ++row;
    addRow(u"标题上打印部门以及姓名"_s, {m_cmbNameOnTitle});
    ++row;
    // The spin value counts tenths of an inch, as this caption says.
    addRow(u"顶  边  距"_s, {m_editTopPos, m_upDown1, new QLabel(u"X 0.1英寸"_s, this), m_label12});
    ++row;
    addRow(u"工资单间距"_s, {m_editParagraph, millimetreUnit(this)});
    ++row;
    addRow(u"纸张宽度"_s, {m_editPaperWidth, millimetreUnit(this), a4Width});
    ++row;
    // Kept and saved, not used by printing: hidden, its value carried through.
    QLabel *stepLabel = addRow(u"工资单中标题与表格的纵向距离"_s, {m_editStepTitleGrid});
    // Label and field are both hidden, but setForm and form() still move the field's text, so
    // saving keeps the stored value.
    stepLabel->setVisible(false);
    m_editStepTitleGrid->setVisible(false);
    ++row;
    addRow(u"工资单打印机打印方向"_s, {m_cmbPrintOrientation});

    const FormButtons buttons =
        setFormLayout(grid, {u"cmdSH"_s, u"保存(&S)"_s}, {u"cmdCancel"_s, u"取消(&X)"_s});
    // Only the save button is wired here; saving closes the dialog itself through accept().
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmParaSet::save);
    // The spin value was set before its signal was connected, so the display is filled once by
    // hand.
    showTopPosMillimetres();
}

void TfrmParaSet::setForm(const ParaForm &form)
{
    m_editEntName->setText(form.entName);
    setMillimetres(m_editBillHeight, form.billHeight);
    // An index outside the list makes QComboBox select nothing (-1); form() then reads it back as
    // 0.
    m_cmbPrintDays->setCurrentIndex(form.printDays);
    // The unit box is editable, so a stored unit missing from the list still shows as typed text.
    m_cmbJJUnit->setCurrentText(form.jjUnit);
    m_cmbShowFloat->setCurrentIndex(form.showFloat);
    m_cmbShowXH->setCurrentIndex(form.showXH);
    m_cmbNameOnTitle->setCurrentIndex(form.nameOnTitle);
    m_upDown1->setValue(form.topPos);
    setMillimetres(m_editParagraph, form.paragraph);
    setMillimetres(m_editPaperWidth, form.pageWidth);
    setMillimetres(m_editStepTitleGrid, form.stepTitleGrid);
    m_cmbPrintOrientation->setCurrentIndex(form.printOrientation);
    // setValue emits nothing when the value is unchanged, so the display is refreshed by hand in
    // that case too.
    showTopPosMillimetres();
}

ParaForm TfrmParaSet::form() const
{
    ParaForm form;
    form.entName = m_editEntName->text();
    form.billHeight = m_editBillHeight->text();
    // -1, meaning no item selected, becomes 0, the first choice.
    form.printDays = std::max(m_cmbPrintDays->currentIndex(), 0);
    form.jjUnit = m_cmbJJUnit->currentText();
    form.showFloat = std::max(m_cmbShowFloat->currentIndex(), 0);
    form.showXH = std::max(m_cmbShowXH->currentIndex(), 0);
    form.nameOnTitle = std::max(m_cmbNameOnTitle->currentIndex(), 0);
    form.topPos = m_upDown1->value();
    form.paragraph = m_editParagraph->text();
    form.pageWidth = m_editPaperWidth->text();
    form.stepTitleGrid = m_editStepTitleGrid->text();
    form.printOrientation = std::max(m_cmbPrintOrientation->currentIndex(), 0);
    return form;
}

void TfrmParaSet::save()
{
    ParaForm current = form();
    // The current form is passed as a modifiable object, not a copy.
    const ParaSave result = saveParaForm(m_session.dm, m_session.state, m_session.messages, current);
    // The name and unit are put back from current after the call, so whatever saveParaForm left in
    // them shows even when the save fails.
    m_editEntName->setText(current.entName);
    m_cmbJJUnit->setCurrentText(current.jjUnit);
    // Any other result leaves the dialog open, so the user can correct the values.
    if (result == ParaSave::Saved)
        accept();
}

bool TfrmParaSet::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the company name saves the whole dialog.
    if (watched == m_editEntName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            save();
            // Returning true consumes Enter, so the edit never receives it.
            return true;
        }
    }
    // Every other event goes the usual way.
    return FormDialog::eventFilter(watched, event);
}

void TfrmParaSet::showTopPosMillimetres()
{
    // The edit shows the raw spin value, in tenths of an inch; topPosLabel supplies the label's
    // text.
    m_editTopPos->setText(QString::number(m_upDown1->value()));
    m_label12->setText(topPosLabel(m_upDown1->value()));
}

bool ShowParaSet(Session &session, QWidget *parent)
{
    QString failure;
    // On failure the reason is written into failure, and the dialog is never built.
    const std::optional<ParaForm> form = loadParaForm(session.dm, &failure);
    if (!form) {
        session.messages.showMessage(failure, MessageIcon::Error);
        return false;
    }
    TfrmParaSet dialog(session, parent);
    dialog.setForm(*form);
    // Runs through runDialog, which tests replace with a ScopedDialogRunner.
    return runDialog(dialog) == QDialog::Accepted;
}

} // namespace quor
