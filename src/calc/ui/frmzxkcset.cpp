/*
 * Lets the user keep each employee's monthly special additional deductions for one year, together
 * with the two cumulative-withholding options. TfrmZXKCSet loads the rows and options of the spin
 * box's year into SpecialDeductionModel and shows them in a read-only grid. Adding and editing go
 * through TfrmZXKCEdit, which checks its fields and returns a row and its options; both are stored
 * in one transaction. Deleting and the Excel import also write to the database, and every write is
 * followed by ReadyData reloading the grid. m_changed remembers whether any write succeeded, and
 * ShowZXKCSet returns it to the caller.
 */
#include "frmzxkcset.h"

#include "calc/additionaldeductionsheet.h"
#include "common/messages.h"
#include "common/numtext.h"
#include "common/ui/dialogrunner.h"
#include "data/session.h"
#include "exchange/spreadsheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Columns 0–2 are code, name and start month; the kKinds amount columns follow, then the monthly
// total, the 60 000 option and the first-job option.
enum Column { CodeColumn, NameColumn, FromColumn, FirstAmountColumn };
constexpr int kTotalColumn = FirstAmountColumn + SpecialDeduction::kKinds;
constexpr int k6WColumn = kTotalColumn + 1;
constexpr int kFirstJobColumn = kTotalColumn + 2;
constexpr int kColumnCount = kTotalColumn + 3;

} // namespace

SpecialDeductionModel::SpecialDeductionModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void SpecialDeductionModel::setRows(const QList<SpecialDeduction> &rows,
                                    const QMap<QString, CumulativeOptions> &options,
                                    const QMap<QString, QString> &names)
{
    // A full reset, because the rows, the options and the names are all replaced together.
    beginResetModel();
    m_rows = rows;
    m_options = options;
    m_names = names;
    endResetModel();
}

int SpecialDeductionModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no child rows under any valid index.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SpecialDeductionModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant SpecialDeductionModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int c = index.column();
    if (role == Qt::TextAlignmentRole) {
        // The start month, the amounts and the total are right-aligned; the code, the name and the
        // two option columns are left-aligned.
        const bool number = c == FromColumn || (c >= FirstAmountColumn && c <= kTotalColumn);
        return QVariant::fromValue((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return {};
    const SpecialDeduction &r = m_rows.at(index.row());
    // Options and names are looked up by the trimmed, upper-cased code, so " a01" and "A01" find
    // the same entry; the code column shows the code as stored.
    const QString key = r.empCode.trimmed().toUpper();
    if (c == CodeColumn)
        return r.empCode;
    if (c == NameColumn)
        return m_names.value(key);
    if (c == FromColumn)
        return r.fromMonth;
    // Past the start month and before the total, so c is an amount column.
    if (c < kTotalColumn)
        return formatFixed(r.amounts.at(c - FirstAmountColumn), 2);
    if (c == kTotalColumn)
        return formatFixed(r.total(), 2);
    const CumulativeOptions options = m_options.value(key);
    // Only the two option columns remain here; a set option shows 是, an unset one shows nothing.
    return (c == k6WColumn ? options.sixtyThousand : options.firstJob) ? u"是"_s : QString();
}

QVariant SpecialDeductionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and other roles go to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section >= FirstAmountColumn && section < kTotalColumn)
        return specialDeductionTitles().at(section - FirstAmountColumn);
    static const QMap<int, QString> titles = {{CodeColumn, u"编码"_s},         {NameColumn, u"姓名"_s},
                                              {FromColumn, u"起始月份"_s},     {kTotalColumn, u"每月合计"_s},
                                              {k6WColumn, u"按6万元减除"_s}, {kFirstJobColumn, u"首次取得工资"_s}};
    // Any section not in the map gets an empty string from value().
    return titles.value(section);
}

TfrmZXKCEdit::TfrmZXKCEdit(Messages &messages, QWidget *parent)
    : FormDialog(parent)
    , m_messages(messages)
    , m_editEmpCode(new QLineEdit(this))
    , m_cmbFromMonth(new QComboBox(this))
    , m_chk6W(new QCheckBox(u"累计减除费用自1月起按60000元扣除"_s, this))
    , m_chkFirstJob(new QCheckBox(u"本年首次取得工资薪金，减除费用自1月起计算"_s, this))
{
    setObjectName(u"TfrmZXKCEdit"_s);
    setWindowTitle(u"新增/修改专项附加扣除"_s);
    m_editEmpCode->setObjectName(u"EditEmpCode"_s);
    m_editEmpCode->setMaxLength(20);
    m_cmbFromMonth->setObjectName(u"cmbFromMonth"_s);
    // Items 1 to 12, so a month is its combo index + 1.
    for (int m = 1; m <= 12; ++m)
        m_cmbFromMonth->addItem(QString::number(m));
    m_chk6W->setObjectName(u"chk6W"_s);
    m_chkFirstJob->setObjectName(u"chkFirstJob"_s);

    auto *form = new QFormLayout;
    form->addRow(u"编码"_s, m_editEmpCode);
    form->addRow(u"起始月份"_s, m_cmbFromMonth);
    // Object names of the amount fields in kind order; names.at(k) needs kKinds to be at most
    // seven.
    static const QStringList names = {u"EditZNJY"_s, u"EditYEZH"_s, u"EditJXJY"_s,
                                      u"EditZFDK"_s, u"EditZFZJ"_s, u"EditSYLR"_s, u"EditGRYL"_s};
    for (int k = 0; k < SpecialDeduction::kKinds; ++k) {
        m_amounts[k] = new QLineEdit(this);
        m_amounts[k]->setObjectName(names.at(k));
        m_amounts[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(specialDeductionTitles().at(k) + u"(每月)"_s, m_amounts[k]);
    }
    form->addRow(m_chk6W);
    form->addRow(m_chkFirstJob);
    // Tab goes down the form as it reads; the boxes were made before the amounts.
    QList<QWidget *> order{m_editEmpCode, m_cmbFromMonth};
    order.append(QList<QWidget *>(m_amounts.begin(), m_amounts.end()));
    order << m_chk6W << m_chkFirstJob;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
    const FormButtons buttons = setFormLayout(form, {u"Button1"_s, u"确认(&E)"_s});
    // OK runs confirm, not accept, so the dialog closes only after the checks pass.
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmZXKCEdit::confirm);
    m_editEmpCode->setFocus();
}

void TfrmZXKCEdit::setRow(const SpecialDeduction &row, const CumulativeOptions &options)
{
    // The row is kept so that row() returns its id and year along with the edited fields.
    m_row = row;
    m_editEmpCode->setText(row.empCode);
    // A start month outside 1–12 is clamped: 0 shows as 1, 15 as 12.
    m_cmbFromMonth->setCurrentIndex(std::clamp(row.fromMonth, 1, 12) - 1);
    for (int k = 0; k < SpecialDeduction::kKinds; ++k)
        m_amounts[k]->setText(formatFixed(row.amounts.at(k), 2));
    m_chk6W->setChecked(options.sixtyThousand);
    m_chkFirstJob->setChecked(options.firstJob);
}

SpecialDeduction TfrmZXKCEdit::row() const
{
    SpecialDeduction row = m_row;
    row.empCode = m_editEmpCode->text().trimmed();
    row.fromMonth = m_cmbFromMonth->currentIndex() + 1;
    for (int k = 0; k < SpecialDeduction::kKinds; ++k)
        row.amounts[k] = readNumberText(m_amounts[k]->text()).value_or(0);
    return row;
}

CumulativeOptions TfrmZXKCEdit::options() const
{
    return {m_chk6W->isChecked(), m_chkFirstJob->isChecked()};
}

void TfrmZXKCEdit::confirm()
{
    // The checks run in order: code, then each amount, stopping at the first bad one with the
    // focus on it.
    if (m_editEmpCode->text().trimmed().isEmpty()) {
        m_messages.showMessage(u"请输入职员编码！"_s, MessageIcon::Warning);
        m_editEmpCode->setFocus();
        return;
    }
    for (int k = 0; k < SpecialDeduction::kKinds; ++k) {
        const std::optional<double> value = readNumberText(m_amounts[k]->text());
        // Refuses text that is not a number as well as negative amounts.
        if (!value || *value < 0) {
            m_messages.showMessage(specialDeductionTitles().at(k) + u"：“"_s + m_amounts[k]->text()
                                       + u"”不是有效的金额！"_s,
                                   MessageIcon::Warning);
            m_amounts[k]->setFocus();
            return;
        }
    }
    // Warned, not refused: the clerk may be correcting one of the two afterwards.
    const QString excluded = excludedCombination(row());
    if (!excluded.isEmpty()
        && !m_messages.askYesNo(excluded + u"，是否仍然保存？"_s, MessageIcon::Warning))
        return;
    accept();
}

TfrmZXKCSet::TfrmZXKCSet(Session &session, int year, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_model(new SpecialDeductionModel(this))
    , m_spnYear(new QSpinBox(this))
    , m_grid(new QTableView(this))
{
    setObjectName(u"TfrmZXKCSet"_s);
    setWindowTitle(u"专项附加扣除设置"_s);
    setSizeGripEnabled(true);

    m_spnYear->setObjectName(u"spnYear"_s);
    // setValue runs before the connect and is clamped to 2019–2099, so no reload happens here; the
    // caller must call ReadyData.
    m_spnYear->setRange(2019, 2099);
    m_spnYear->setValue(year);
    connect(m_spnYear, &QSpinBox::valueChanged, this, [this] { ReadyData(); });

    m_grid->setObjectName(u"DBGridZXKC"_s);
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // No editing in the grid; every change goes through the dialogs.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // qOverload<> selects the parameterless editRow, which does nothing without a current row.
    connect(m_grid, &QTableView::doubleClicked, this, qOverload<>(&TfrmZXKCSet::editRow));

    auto *hint = new QLabel(u"每月金额自起始月份起适用，直到同一职员起始月份更晚的一行。"
                            "按累计预扣法（[&累计个税]）计算个人所得税时扣除。"_s,
                            this);
    hint->setObjectName(u"lblHint"_s);
    hint->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"年度"_s, this));
    top->addWidget(m_spnYear);
    top->addWidget(hint, 1);

    QPushButton *add = namedButton(this, u"cmdAdd"_s, u"新增(&A)"_s);
    QPushButton *edit = namedButton(this, u"cmdEdit"_s, u"修改(&E)"_s);
    QPushButton *remove = namedButton(this, u"cmdDelete"_s, u"删除(&D)"_s);
    QPushButton *import = namedButton(this, u"cmdImport"_s, u"从Excel导入"_s);
    QPushButton *close = namedButton(this, u"Button2"_s, u"关闭(&X)"_s);
    connect(add, &QPushButton::clicked, this, &TfrmZXKCSet::addRow);
    connect(edit, &QPushButton::clicked, this, qOverload<>(&TfrmZXKCSet::editRow));
    connect(remove, &QPushButton::clicked, this, &TfrmZXKCSet::deleteRow);
    connect(import, &QPushButton::clicked, this, &TfrmZXKCSet::importRows);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {add, edit, remove, import})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 420);
}

int TfrmZXKCSet::year() const
{
    return m_spnYear->value();
}

bool TfrmZXKCSet::ReadyData()
{
    bool rowsRead = false;
    bool optionsRead = false;
    const QList<SpecialDeduction> rows = loadSpecialDeductions(m_session.dm, year(), &rowsRead);
    const QMap<QString, CumulativeOptions> options = loadCumulativeOptions(m_session.dm, year(), &optionsRead);
    // When either read fails, the model keeps the rows it already had.
    if (!rowsRead || !optionsRead) {
        m_session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return false;
    }
    m_model->setRows(rows, options, employeeNamesOfYear(m_session.dm, year()));
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    return true;
}

void TfrmZXKCSet::addRow()
{
    editRow(true);
}

void TfrmZXKCSet::editRow()
{
    if (m_grid->currentIndex().isValid())
        editRow(false);
}

void TfrmZXKCSet::editRow(bool adding)
{
    SpecialDeduction current;
    // A new row carries only the year; an edited one is copied from the model, including its id.
    current.year = year();
    if (!adding)
        current = m_model->row(m_grid->currentIndex().row());
    TfrmZXKCEdit dialog(m_session.messages, this);
    dialog.setRow(current, m_model->options(current.empCode));
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    SpecialDeduction row = dialog.row();
    // The year is forced to the spin box's, and a new row gets id 0 whatever the dialog returned.
    row.year = year();
    if (adding)
        row.id = 0;
    // The row and its employee's options are stored in one transaction; && skips the options when
    // the row fails.
    const WriteResult stored = m_session.dm.inTransaction([&] {
        return storeSpecialDeduction(m_session.dm, row)
            && storeCumulativeOptions(m_session.dm, row.empCode, row.year, dialog.options());
    });
    if (!stored)
        m_session.messages.showMessage(stored.failureText(), MessageIcon::Error);
    // Sticky: a later failure does not clear an earlier success.
    m_changed = m_changed || stored.ok;
    // Reloads even after a failure, so the grid shows what the database holds.
    ReadyData();
}

void TfrmZXKCSet::deleteRow()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid()) {
        m_session.messages.showMessage(u"没有可删除记录！"_s);
        return;
    }
    const SpecialDeduction row = m_model->row(current.row());
    if (!m_session.messages.askYesNo(u"是否删除职员编码["_s + row.empCode + u"]自"_s
                                     + QString::number(row.fromMonth) + u"月起的专项附加扣除？"_s))
        return;
    // Deletes by the row's id, not by code and month.
    if (!deleteSpecialDeduction(m_session.dm, row.id))
        m_session.messages.showMessage(u"删除数据发生错误！"_s, MessageIcon::Error);
    else
        m_changed = true;
    ReadyData();
}

void TfrmZXKCSet::importRows()
{
    FileDialogOptions options;
    options.title = u"选择专项附加扣除工作表"_s;
    options.filter = u"Excel文件(*.xls;*.xlsx)|*.xls;*.xlsx"_s;
    const std::optional<QString> file = m_session.messages.openFileName(options);
    if (!file)
        return;
    QString error;
    // Only the first sheet is read.
    const std::optional<WorkbookFile> book = WorkbookFile::open(*file, &error);
    std::optional<SheetTable> sheet;
    // A workbook without sheets leaves sheet empty and is reported like an unreadable file.
    if (book && !book->sheetNames().isEmpty())
        sheet = book->readSheet(0, &error);
    if (!sheet) {
        // The reader's error when it gave one, otherwise the file name.
        m_session.messages.showMessage(u"无法读取文件："_s + (error.isEmpty() ? *file : error), MessageIcon::Error);
        return;
    }
    QString problem;
    // Cells are read through the lambda, which captures sheet by reference; on failure nothing has
    // been stored yet.
    const std::optional<QList<SpecialDeduction>> rows = specialDeductionsFromSheet(
        sheet->rowCount(), sheet->columnCount(),
        [&sheet](qsizetype row, qsizetype column) { return sheet->cell(row, column); }, year(), &problem);
    if (!rows) {
        m_session.messages.showMessage(problem, MessageIcon::Error);
        return;
    }
    // All rows or none.
    const WriteResult stored = m_session.dm.inTransaction([&] {
        for (const SpecialDeduction &row : *rows) {
            if (!storeSpecialDeduction(m_session.dm, row))
                return false;
        }
        return true;
    });
    if (!stored) {
        m_session.messages.showMessage(stored.failureText(), MessageIcon::Error);
        return;
    }
    // An empty sheet stores nothing and so does not count as a change.
    m_changed = m_changed || !rows->isEmpty();
    ReadyData();
    const QString summary = u"已导入 "_s + QString::number(rows->size()) + u" 条专项附加扣除。"_s;
    QStringList excluded;
    // The import is already committed; rows with an excluded combination are reported, not
    // removed.
    for (const SpecialDeduction &row : *rows) {
        if (const QString problem = excludedCombination(row); !problem.isEmpty())
            excluded.append(row.empCode + u"（"_s + QString::number(row.fromMonth) + u"月起）："_s + problem);
    }
    if (excluded.isEmpty())
        m_session.messages.showMessage(summary);
    else
        m_session.messages.showReport(summary + u"以下职员的扣除不符合规定，请核对："_s, excluded, MessageIcon::Warning);
}

// False without showing the dialog when the first read fails; otherwise whether any write
// succeeded, however the dialog was closed.
bool ShowZXKCSet(Session &session, int year, QWidget *parent)
{
    TfrmZXKCSet dialog(session, year, parent);
    if (!dialog.ReadyData())
        return false;
    runDialog(dialog);
    return dialog.changed();
}

} // namespace quor
