/*
 * Edits one wage record of a month. ReadyData fills the header fields and the label and edit pairs
 * of both item sides from the stored record, and hands the items to a WageCalculation. Through its
 * signals, that object writes recalculated item values and totals back into the fields. Formulas
 * run again when a numeric field is left. SaveData checks the fields, copies the calculated values
 * into a copy of the record and stores it, reloading on Reload. EditGZDetail builds the dialog,
 * runs it, and offers a yearly recalculation for the employee after a save.
 */
#include "frmgzdetailedit.h"

#include "detailfields.h"

#include "frmbmycalcedit.h"
#include "yearrecalc.h"
#include "yeartodaterow.h"
#include "calc/taxrules.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "common/messages.h"
#include "common/numtext.h"
#include "data/idnumber.h"
#include "data/monthclose.h"
#include "data/session.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The font size and screen resolution the layout was drawn for; the constructor compares the
// desktop against them to get m_scale.
constexpr double kDesignPointSize = 9;
constexpr double kDesignDpi = 96;

// The only typed characters the numeric fields accept: digits, minus and point.
bool isNumberKey(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

} // namespace

TfrmGZDetailEdit::TfrmGZDetailEdit(Session &session, QWidget *parent)
    : FormDialog(parent)
    , m_session(session)
    , m_calc([&dm = session.dm] { return loadTaxBrackets(dm); })
{
    setObjectName(u"TfrmGZDetailEdit"_s);
    setWindowTitle(u"新增/修改工资明细"_s);

    // A desktop font larger than the design's grows the whole layout with it.
    QFont design = font();
    design.setPointSizeF(kDesignPointSize);
    // Height of the current font over its height at 9 points, times the logical DPI over 96. For
    // example, equal heights at 120 DPI give 1.25.
    const double ratio = QFontMetricsF(font()).height() / QFontMetricsF(design).height() * logicalDpiY() / kDesignDpi;
    // A smaller font or lower DPI gives a ratio below 1; the layout is never shrunk below the
    // design.
    m_scale = std::max(1.0, ratio);

    buildLayout();
    buildYearToDateRow();
    arrangeTabOrder();
    m_calc.setCumulativeSources(databaseCumulativeSources(session.dm));

    connect(&m_calc, &WageCalculation::valueChanged, this, [this](ItemRef item, const QString &text) {
        // Skipping text that already matches keeps the field's cursor and selection where the user
        // left them.
        QLineEdit *edit = position(item.side, item.index).edit;
        if (edit->text() != text)
            edit->setText(text);
    });
    connect(&m_calc, &WageCalculation::totalsChanged, this, &TfrmGZDetailEdit::showTotals);
    // Another employee has another year so far.
    connect(m_editBM, &QLineEdit::textChanged, this, &TfrmGZDetailEdit::updateCumulativeRecord);
    connect(m_cmbEmpName, &QComboBox::currentTextChanged, this, &TfrmGZDetailEdit::updateCumulativeRecord);
    m_cmbDepart->setFocus();
}

TfrmGZDetailEdit::~TfrmGZDetailEdit() = default;

QLineEdit *TfrmGZDetailEdit::yearTaxableEdit() const
{
    return m_yearRow->taxableEdit();
}

QLineEdit *TfrmGZDetailEdit::yearWithheldEdit() const
{
    return m_yearRow->withheldEdit();
}

QLineEdit *TfrmGZDetailEdit::FindEditCtrlByName(const QString &name) const
{
    // Null when the calculation knows no item of that name.
    const std::optional<ItemRef> item = m_calc.FindEditCtrlByName(name);
    return item ? position(item->side, item->index).edit : nullptr;
}

QLabel *TfrmGZDetailEdit::FindLableByEditCtrl(const QWidget *edit) const
{
    // A linear search over both sides; an edit that is no item field gives null.
    for (const Position &p : m_earnings) {
        if (p.edit == edit)
            return p.label;
    }
    for (const Position &p : m_deductions) {
        if (p.edit == edit)
            return p.label;
    }
    return nullptr;
}

void TfrmGZDetailEdit::applyAttendanceMode()
{
    // The print-days state and the piece unit decide the captions, the number shapes and whether
    // hours are entered.
    const AttendanceMode mode(m_session.state.printDays, m_session.state.jjUnit);
    m_lblOneDayMOney->setText(mode.rateCaption());
    m_lblWorkDays->setText(mode.daysCaption());
    setNumberShape(m_editWorkDays, mode.countsPieces() ? kPiecesShape : kDaysShape);
    setNumberShape(m_editWorkHours, kHoursShape);
    m_editWorkHours->setEnabled(mode.entersHours());
    // The rate and the items take any text; only their keys are filtered.
    m_editOneDayMOney->setInputMask(QString());
    // itemEdit counts positions from 1 up to maxItems(side), unlike position, which takes a
    // 0-based index.
    for (ItemSide side : kItemSides) {
        for (int p = 1; p <= maxItems(side); ++p)
            itemEdit(side, p)->setInputMask(QString());
    }
}

void TfrmGZDetailEdit::fillLists(const QString &month)
{
    const DetailLists lists = loadDetailLists(m_session.dm, m_session.folder, month);
    // Clearing the list would lose what the user typed, so the current text is saved first and
    // restored after the new entries are added.
    const auto fill = [](QComboBox *combo, const QStringList &items) {
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(items);
        setComboText(combo, text);
    };
    fill(m_cmbDepart, lists.departs);
    fill(m_cmbEmpName, lists.names);
    fill(m_cmbZWName, lists.titles);
}

bool TfrmGZDetailEdit::ReadyData(int id, const QString &month)
{
    applyAttendanceMode();
    m_editMonth->setText(month);
    fillLists(month);

    std::optional<WageRecord> record = loadWageRecord(m_session.dm, id);
    // The displayed items are loaded only when the record was found; failing either load reports
    // one error and leaves the dialog unfilled.
    std::optional<DisplayedItems> items = record ? loadDisplayedItems(m_session.dm, month) : std::nullopt;
    if (!record || !items) {
        m_session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return false;
    }
    m_record = *record;
    m_items = *items;

    setComboText(m_cmbDepart, m_record.departName);
    setComboText(m_cmbEmpName, m_record.empName);
    m_editBM->setText(m_record.empCode);
    setComboText(m_cmbZWName, m_record.zwName);
    m_editEMail->setText(m_record.email);
    showIdType(m_record.idType);
    m_editIDNo->setText(m_record.idNo);
    m_editQM->setText(m_record.qm);
    m_editMobileCode->setText(m_record.mobileCode);
    m_editBankNo->setText(m_record.bankNo);
    const bool decimals = m_session.state.showDecimals();
    m_editOneDayMOney->setText(formatAmount(m_record.oneDayMoney, decimals));
    m_editWorkHours->setText(shapedNumber(m_record.hourCount, m_editWorkHours));
    m_editWorkDays->setText(shapedNumber(m_record.workDays, m_editWorkDays));

    m_calc.setSettings({m_session.state.gsLimit, decimals});
    QList<WageItem> earnings = m_items.earnings;
    QList<WageItem> deductions = m_items.deductions;
    for (QList<WageItem> *list : {&earnings, &deductions}) {
        for (WageItem &item : *list) {
            // An amount the record lacks for the item's field shows as 0.
            item.value = formatAmount(m_record.amount(item.field).value_or(0), decimals);
            // A zero amount in whole units shows as an empty field.
            if (item.value == "0"_L1)
                item.value.clear();
        }
    }
    // The stored values as they are: no formula runs before an item field is left.
    updateCumulativeRecord();
    // The calculation gets the items only after the cumulative record is set from the loaded
    // month, code and name.
    m_calc.setItems(earnings, deductions);
    showItems(ItemSide::Earning, earnings);
    showItems(ItemSide::Deduction, deductions);
    // The year-to-date row is shown only when some formula uses cumulative tax.
    if (m_calc.usesCumulativeTax())
        showYearToDateRow();
    showTotals();
    // A closed month is made read-only after every field is filled, so it still shows the stored
    // values.
    if (isMonthClosed(m_session.dm, month))
        showReadOnly(month);
    return true;
}

void TfrmGZDetailEdit::showIdType(const QString &type)
{
    // A blank or empty type shows as the resident identity type.
    const QString shown = type.trimmed().isEmpty() ? residentIdType() : type;
    // A type the list lacks (imported, or from an older client) is kept as it
    // is, so that saving does not change it.
    if (m_cmbIDType->findText(shown) < 0)
        m_cmbIDType->addItem(shown);
    m_cmbIDType->setCurrentText(shown);
}

void TfrmGZDetailEdit::showReadOnly(const QString &month)
{
    // recalcRecord checks this flag, so formulas never overwrite a closed month's figures.
    m_readOnly = true;
    setWindowTitle(u"查看工资明细（月度["_s + month + u"]已结账，只读）"_s);
    setFieldsReadOnly(this);
    // The change buttons are disabled and the remaining button becomes a plain close.
    for (QPushButton *change : {m_button1, m_button3, m_button5})
        change->setEnabled(false);
    m_button2->setText(u"关闭(&X)"_s);
}

void TfrmGZDetailEdit::showItems(ItemSide side, const QList<WageItem> &items)
{
    // Every position up to the side's maximum is visited, so fields left from a longer item list
    // are cleared and hidden.
    for (int index = 0; index < maxItems(side); ++index) {
        const Position &p = position(side, index);
        const bool used = index < items.size();
        if (used) {
            fitLabelText(p.label, items.at(index).name);
            p.edit->setToolTip(items.at(index).name);
            p.edit->setText(items.at(index).value);
        } else {
            p.label->clear();
            p.edit->setToolTip(QString());
            p.edit->clear();
        }
        p.label->setVisible(used);
        p.edit->setVisible(used);
    }
}

void TfrmGZDetailEdit::showTotals()
{
    m_editYF->setText(m_calc.yfText());
    m_editKK->setText(m_calc.kkText());
    m_editSF->setText(m_calc.sfText());
    showYearToDate();
}

void TfrmGZDetailEdit::showYearToDate()
{
    if (m_yearRowShown)
        m_yearRow->showFigures(m_calc.cumulativeFigures());
}

void TfrmGZDetailEdit::updateCumulativeRecord()
{
    // Keyed by month, employee code, name and record id; runs again whenever the code or the name
    // is edited.
    m_calc.setCumulativeRecord({m_editMonth->text(), m_editBM->text(), m_cmbEmpName->currentText(), m_record.id});
    showYearToDate();
}

bool TfrmGZDetailEdit::recalcRecord()
{
    // A closed month shows what was paid, not what the formulas say now.
    if (m_recalculating || m_readOnly)
        return false;
    // The flag blocks re-entry: a focus-out that arrives while formulas are rewriting fields does
    // not start a second recalculation.
    m_recalculating = true;
    const bool ok = m_calc.recalcFormulas();
    m_recalculating = false;
    showNewCalcProblems(m_session.messages, m_calc.takeProblems(), m_shownProblems);
    return ok;
}

std::optional<double> TfrmGZDetailEdit::numberOf(QLineEdit *edit, const QString &caption)
{
    // Unparseable text names the field by its caption, focuses it and selects its text; the empty
    // result makes SaveData stop.
    const std::optional<double> value = readNumberText(edit->text());
    if (!value) {
        m_session.messages.showMessage(caption + u"："_s + WageCalculation::conversionMessage(edit->text()),
                                       MessageIcon::Error);
        edit->setFocus();
        edit->selectAll();
    }
    return value;
}

bool TfrmGZDetailEdit::SaveData()
{
    Messages &messages = m_session.messages;
    if (m_cmbDepart->currentText().trimmed().isEmpty()) {
        messages.showMessage(u"请选择或输入部门！"_s, MessageIcon::Warning);
        m_cmbDepart->setFocus();
        return false;
    }
    if (m_cmbEmpName->currentText().trimmed().isEmpty()) {
        messages.showMessage(u"请选择或输入姓名！"_s, MessageIcon::Warning);
        m_cmbEmpName->setFocus();
        return false;
    }
    // A blank job title is stored as one space, not as an empty string.
    if (m_cmbZWName->currentText().trimmed().isEmpty())
        m_cmbZWName->setCurrentText(u" "_s);

    // Every number is read before anything is written: a field that holds none
    // is named, and nothing is stored.
    const std::optional<double> rate = numberOf(m_editOneDayMOney, m_lblOneDayMOney->text());
    if (!rate)
        return false;
    const std::optional<double> days = numberOf(m_editWorkDays, m_lblWorkDays->text());
    if (!days)
        return false;
    const std::optional<double> hours = numberOf(m_editWorkHours, m_lblWorkHours->text());
    if (!hours)
        return false;

    // Starting from the loaded record carries over its id and any fields the form does not show.
    WageRecord record = m_record;
    record.month = m_editMonth->text();
    record.departName = m_cmbDepart->currentText();
    record.empCode = m_editBM->text();
    record.email = m_editEMail->text();
    record.idType = m_cmbIDType->currentText();
    record.idNo = m_editIDNo->text().trimmed();
    record.empName = m_cmbEmpName->currentText();
    record.zwName = m_cmbZWName->currentText();
    record.qm = m_editQM->text();
    record.mobileCode = m_editMobileCode->text();
    record.bankNo = m_editBankNo->text();
    record.oneDayMoney = *rate;
    record.workDays = *days;
    record.hourCount = *hours;
    // The first item value that fails conversion is reported with the item's name and focused, and
    // nothing is stored.
    if (const std::optional<ConversionError> error = takeCalculation(record, m_calc)) {
        const WageItem &item = m_calc.items(error->item.side).at(error->item.index);
        messages.showMessage(u"工资项目["_s + item.name + u"]的"_s + WageCalculation::conversionMessage(error->text),
                             MessageIcon::Error);
        QLineEdit *edit = position(error->item.side, error->item.index).edit;
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    m_calc.AutoCalc();

    // Warned, not refused: a foreign document or a typo the clerk corrects later.
    if (const QString warning = idNumberWarning(record.idType, record.idNo); !warning.isEmpty())
        messages.showMessage(warning, MessageIcon::Warning);
    // On Reload the form is refilled from the database and the dialog stays open; any answer but
    // Saved returns false.
    const SaveAnswer answer = saveDetailRecordAsking(m_session.dm, messages, record, m_items);
    if (answer == SaveAnswer::Reload)
        ReadyData(m_record.id, m_editMonth->text()); // what the other clerk saved
    if (answer != SaveAnswer::Saved)
        return false;
    // The record and the saved flag change only after a successful store; EditGZDetail reads both
    // after the dialog closes.
    m_record = record;
    m_saved = true;
    accept();
    return true;
}

void TfrmGZDetailEdit::proRata()
{
    double actual = readNumberText(m_editWorkDays->text()).value_or(0);
    // The due count offered to the pro-rata dialog starts at 22. For example, actual 11 and due 22
    // scale the earnings by those two counts.
    double due = 22;
    // Cancelling, or entering a due count of zero, leaves the earnings unchanged.
    if (!EditBMYCalc(m_session.messages, actual, due, this) || due == 0)
        return;
    m_calc.scaleEarnings(actual, due);
    showNewCalcProblems(m_session.messages, m_calc.takeProblems(), m_shownProblems);
}

QStringList calculatorPrograms()
{
    // Tried in this order; the first one found on the search path is started, and nothing happens
    // when none is found.
    return {u"gnome-calculator"_s, u"kcalc"_s, u"galculator"_s, u"mate-calc"_s, u"xcalc"_s};
}

void TfrmGZDetailEdit::startCalculator()
{
    for (const QString &program : calculatorPrograms()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (!path.isEmpty()) {
            // Started detached, so the calculator keeps running after the dialog closes.
            QProcess::startDetached(path, {});
            return;
        }
    }
}

void TfrmGZDetailEdit::rateTimesTime()
{
    // Hours in the hourly mode, otherwise days or pieces.
    QLineEdit *time = AttendanceMode(m_session.state.printDays).paysByHour() ? m_editWorkHours : m_editWorkDays;
    // Raising the flag keeps focus-outs during the update from running recalcRecord on top of it.
    m_recalculating = true;
    m_calc.setFirstEarning(time->text(), m_editOneDayMOney->text());
    m_recalculating = false;
    showNewCalcProblems(m_session.messages, m_calc.takeProblems(), m_shownProblems);
}

bool TfrmGZDetailEdit::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in a drop-down's text moves to the next field with the text as it
    // stands; in its open list it still picks the entry.
    if (isEnterKey(event) && watched->isWidgetType()
        && (qobject_cast<QComboBox *>(watched) || qobject_cast<QComboBox *>(static_cast<QWidget *>(watched)->parentWidget()))) {
        focusNextChild();
        return true;
    }
    if (event->type() == QEvent::KeyPress && m_numericEdits.contains(watched)) {
        // For example, typing "a" or "5a" in one key event is swallowed, "5" passes, and Backspace
        // has no printable text so it passes.
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // With Ctrl, Alt or Meta held the key is a shortcut, so Ctrl+V and similar keys reach the
        // field.
        const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        // Typed characters other than digits, "-" and "." are dropped; editing keys and paste pass.
        if (!command && !text.isEmpty() && text.at(0).isPrint() && !(text.size() == 1 && isNumberKey(text.at(0))))
            return true;
    } else if (event->type() == QEvent::FocusOut && m_numericEdits.contains(watched)
               && watched != m_editOneDayMOney) {
        // Only a move to another control counts as leaving the field, not a
        // message box or another window taking the focus.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The daily rate field is excluded above; leaving any other numeric field by tab or click
        // reruns the formulas.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            recalcRecord();
    }
    // Keys that passed the filter, and all other events, go to the base handling.
    return QDialog::eventFilter(watched, event);
}

void TfrmGZDetailEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centring and initial focus happen only on the first show, not each time the dialog is shown
    // again.
    if (m_shown)
        return;
    m_shown = true;
    if (const QScreen *s = screen()) {
        const QRect area = s->availableGeometry();
        const QSize frame = frameGeometry().size();
        // Centres the frame in the screen's free area. For example, area x 0 and width 1920 with a
        // frame 800 wide gives x 560.
        move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
    }
    m_cmbDepart->setFocus();
}

bool EditGZDetail(Session &session, int id, const QString &month, QWidget *parent)
{
    // A closed month's records open read-only; none is added.
    if (id < 1 && refuseClosedMonth(session.dm, session.messages, month))
        return false;
    TfrmGZDetailEdit dialog(session, parent);
    if (!dialog.ReadyData(id, month))
        return false;
    runDialog(dialog);
    if (dialog.saved()) {
        const WageRecord &record = dialog.record();
        const CumulativeRecord employee{record.month, record.empCode, record.empName, record.id};
        // The offer is limited to this employee, identified by month, code, name and id.
        offerYearRecalc(session, record.month, &employee);
    }
    return dialog.saved();
}

} // namespace quor
