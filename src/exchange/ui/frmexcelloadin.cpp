#include "frmexcelloadin.h"

#include "common/messages.h"
#include "common/ui/dialogrunner.h"
#include "data/monthkey.h"
#include "data/session.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// The rows of a worksheet for the preview: the first row as titles.
class SheetTableModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setSheet(const SheetTable *sheet)
    {
        beginResetModel();
        m_sheet = sheet;
        m_names = sheet ? sheet->columnNames() : QStringList();
        m_shownNames = m_names;
        endResetModel();
    }

    // The titles as the narrowed columns show them; the whole name stays the tooltip.
    void setShownNames(const QStringList &names)
    {
        m_shownNames = names;
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_names.size()) - 1);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() || !m_sheet ? 0 : int(m_sheet->dataRowCount());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_sheet || !index.isValid())
            return {};
        return m_sheet->cell(index.row() + 1, index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
            return m_names.value(section);
        if (role == Qt::DisplayRole) {
            if (orientation == Qt::Horizontal)
                return m_shownNames.value(section);
            return section + 2; // the row number the spreadsheet shows
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const SheetTable *m_sheet = nullptr;
    QStringList m_names;
    QStringList m_shownNames;
};

namespace {

enum MappingColumn { CaptionColumn, FieldColumn, TypeColumn, ExcelColumn };

constexpr int kPreviewColumnWidth = 100;
constexpr int kFittedColumns = 256;
constexpr int kFittedRows = 200;

} // namespace

TfrmExcelLoadIn::TfrmExcelLoadIn(Session &session, QString month, QList<ImportTarget> targets, QWidget *parent)
    : FormDialog(parent)
    , m_session(session)
    , m_month(std::move(month))
    , m_targets(std::move(targets))
    , m_button6(namedButton(this, u"Button6"_s, u"选择来源Excel数据"_s))
    , m_cmbTables(new QComboBox(this))
    , m_preview(new QTableView(this))
    , m_previewModel(new SheetTableModel(this))
    , m_mapping(new QTableWidget(this))
    , m_columnMenu(new QMenu(this))
    , m_button1(namedButton(this, u"Button1"_s, u"对应设定"_s))
    , m_button4(namedButton(this, u"Button4"_s, u"导入数据"_s))
    , m_button3(namedButton(this, u"Button3"_s, u"退出(&X)"_s))
    , m_progress(new QProgressBar(this))
{
    setObjectName(u"TfrmExcelLoadIn"_s);
    setWindowTitle(u"Excel数据导入工具"_s);
    setSizeGripEnabled(true);

    m_cmbTables->setObjectName(u"cmbTables"_s);
    m_cmbTables->setEnabled(false);
    m_cmbTables->setMinimumWidth(220);
    connect(m_cmbTables, &QComboBox::activated, this, &TfrmExcelLoadIn::chooseSheet);

    m_preview->setObjectName(u"DBGrid1"_s);
    m_preview->setModel(m_previewModel);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 6);

    m_mapping->setObjectName(u"StringGrid1"_s);
    m_mapping->setColumnCount(4);
    m_mapping->setHorizontalHeaderLabels({u"指标名称"_s, u"字段名称"_s, u"指标类型"_s, u"对应Excel列"_s});
    m_mapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_mapping->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_mapping->setSelectionMode(QAbstractItemView::SingleSelection);
    m_mapping->verticalHeader()->hide();
    m_mapping->verticalHeader()->setDefaultSectionSize(m_mapping->fontMetrics().height() + 6);
    m_mapping->horizontalHeader()->setSectionResizeMode(CaptionColumn, QHeaderView::Stretch);
    m_mapping->horizontalHeader()->setSectionResizeMode(ExcelColumn, QHeaderView::Stretch);
    m_mapping->setColumnWidth(FieldColumn, 110);
    m_mapping->setColumnWidth(TypeColumn, 70);

    m_columnMenu->setObjectName(u"PopupMenu1"_s);
    m_progress->setObjectName(u"ProgressBar1"_s);
    m_progress->setVisible(false);
    m_button4->setEnabled(false);

    connect(m_button6, &QPushButton::clicked, this, &TfrmExcelLoadIn::chooseWorkbook);
    connect(m_button1, &QPushButton::clicked, this, &TfrmExcelLoadIn::popUpColumns);
    connect(m_button4, &QPushButton::clicked, this, &TfrmExcelLoadIn::importRows);
    connect(m_button3, &QPushButton::clicked, this, &QDialog::reject);

    // One page, as the tool has always shown it.
    auto *page = new QWidget;
    page->setObjectName(u"TabSheet1"_s);
    auto *top = new QHBoxLayout;
    top->addWidget(m_button6);
    top->addSpacing(16);
    auto *tablesLabel = new QLabel(u"Excel文件所包含表名称"_s, page);
    tablesLabel->setBuddy(m_cmbTables);
    top->addWidget(tablesLabel);
    top->addWidget(m_cmbTables, 1);

    auto *group = new QGroupBox(u"字段对应设置"_s, page);
    group->setObjectName(u"GroupBox1"_s);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_mapping);

    auto *splitter = new QSplitter(Qt::Vertical, page);
    splitter->setObjectName(u"Splitter1"_s);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(m_preview);
    splitter->addWidget(group);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(top);
    pageLayout->addWidget(splitter, 1);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(u"PageControl1"_s);
    pages->addTab(page, u"请选择用于导入的Excel文件"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    for (QPushButton *b : {m_button1, m_button4, m_button3})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(880, 620);

    fillMapping();
}

TfrmExcelLoadIn::~TfrmExcelLoadIn() = default;

void TfrmExcelLoadIn::fillMapping()
{
    const QStringList kept = mapping();
    m_mapping->setRowCount(int(m_targets.size()));
    for (int row = 0; row < m_targets.size(); ++row) {
        const ImportTarget &target = m_targets.at(row);
        m_mapping->setItem(row, CaptionColumn, new QTableWidgetItem(target.caption));
        m_mapping->setItem(row, FieldColumn, new QTableWidgetItem(target.field));
        m_mapping->setItem(row, TypeColumn, new QTableWidgetItem(u"CHAR"_s));
        m_mapping->setItem(row, ExcelColumn, new QTableWidgetItem(kept.value(row)));
    }
    if (m_mapping->rowCount() > 0 && m_mapping->currentRow() < 0)
        m_mapping->selectRow(0);
}

QStringList TfrmExcelLoadIn::mapping() const
{
    QStringList columns;
    for (int row = 0; row < m_mapping->rowCount(); ++row) {
        const QTableWidgetItem *item = m_mapping->item(row, ExcelColumn);
        columns.append(item ? item->text() : QString());
    }
    return columns;
}

void TfrmExcelLoadIn::setMapping(const QStringList &columns)
{
    for (int row = 0; row < m_mapping->rowCount(); ++row) {
        if (QTableWidgetItem *item = m_mapping->item(row, ExcelColumn))
            item->setText(columns.value(row));
    }
}

void TfrmExcelLoadIn::closeWorkbook()
{
    m_previewModel->setSheet(nullptr);
    m_workbook.reset();
    m_sheetTable.reset();
    m_sheet = -1;
    m_cmbTables->clear();
    m_cmbTables->setEnabled(false);
    m_columnMenu->clear();
    m_button4->setEnabled(false);
}

void TfrmExcelLoadIn::chooseWorkbook()
{
    FileDialogOptions options;
    options.title = u"选择用来导入的数据文件"_s;
    options.filter = u"Excel 数据文件(*.xls;*.xlsx)|*.xls;*.xlsx"_s;
    options.defaultSuffix = u"XLS"_s;
    const std::optional<QString> file = m_session.messages.openFileName(options);
    if (!file)
        return;
    closeWorkbook();
    QString error;
    std::optional<WorkbookFile> book = WorkbookFile::open(*file, &error);
    if (!book || book->sheetNames().isEmpty()) {
        m_session.messages.showMessage(u"确认选择的数据文件是正确的数据文件！"_s
                                           + (error.isEmpty() ? QString() : u"\n"_s + error),
                                       MessageIcon::Warning);
        return;
    }
    m_workbook = std::move(book);
    m_cmbTables->addItems(m_workbook->sheetNames());
    m_cmbTables->setCurrentIndex(0);
    if (!openSheet(0))
        return;
    m_cmbTables->setEnabled(true);
    fillMapping();
    setMapping(autoMapColumns(m_targets, m_sheetTable->columnNames(), mapping()));
    m_button4->setEnabled(true);
}

bool TfrmExcelLoadIn::openSheet(int index)
{
    m_previewModel->setSheet(nullptr);
    m_columnMenu->clear();
    m_sheet = -1;
    m_sheetTable.reset();
    QString error = u"工作簿中没有这张表"_s;
    std::optional<SheetTable> read = m_workbook ? m_workbook->readSheet(index, &error) : std::nullopt;
    if (!read) {
        m_session.messages.showMessage(u"读取数据表发生错误！\n"_s + error, MessageIcon::Error);
        return false;
    }
    m_sheet = index;
    m_sheetTable = std::move(read);
    const SheetTable &sheet = *m_sheetTable;
    m_previewModel->setSheet(&sheet);
    // Fitted from the first rows of the first columns: one stray cell at XFD1048576
    // must not make the window measure 16,384 columns of a million rows.
    m_preview->horizontalHeader()->setResizeContentsPrecision(kFittedRows);
    for (int c = 0; c < std::min(m_previewModel->columnCount(), kFittedColumns); ++c)
        m_preview->resizeColumnToContents(c);
    QStringList shown = sheet.columnNames();
    const QFontMetrics metrics = m_preview->horizontalHeader()->fontMetrics();
    for (int c = 0; c < m_previewModel->columnCount(); ++c) {
        if (m_preview->columnWidth(c) > kPreviewColumnWidth) {
            m_preview->setColumnWidth(c, kPreviewColumnWidth);
            shown[c] = metrics.elidedText(shown.at(c), Qt::ElideRight, kPreviewColumnWidth - 12);
        }
    }
    m_previewModel->setShownNames(shown);
    for (const QString &name : sheet.columnNames()) {
        if (name.isEmpty())
            continue; // a column without a heading cannot be named in a mapping
        QAction *action = m_columnMenu->addAction(name);
        connect(action, &QAction::triggered, this, [this, name] {
            const int row = m_mapping->currentRow();
            if (QTableWidgetItem *item = row >= 0 ? m_mapping->item(row, ExcelColumn) : nullptr)
                item->setText(name);
        });
    }
    return true;
}

void TfrmExcelLoadIn::chooseSheet()
{
    openSheet(m_cmbTables->currentIndex());
}

void TfrmExcelLoadIn::popUpColumns()
{
    if (m_columnMenu->isEmpty()) {
        m_session.messages.showMessage(u"请首先选择源Excel数据文件，然后再指定列对应关系。"_s);
        return;
    }
    m_columnMenu->popup(m_button1->mapToGlobal(QPoint(0, m_button1->height())));
}

void TfrmExcelLoadIn::importRows()
{
    if (!m_sheetTable)
        return;
    const SheetTable &sheet = *m_sheetTable;
    m_button4->setEnabled(false);
    const RecordImport import(m_targets, mapping(), m_month, QDateTime::currentDateTime());
    const QList<ImportedRow> rows = import.convertAll(sheet);
    // Long sheets show how far the import has come.
    const bool longSheet = rows.size() > 1000;
    if (longSheet) {
        m_progress->setRange(0, int(rows.size()));
        m_progress->setValue(0);
        m_progress->setVisible(true);
    }
    const auto progress = [&](qsizetype done, qsizetype steps) {
        if (!longSheet)
            return;
        m_progress->setMaximum(int(steps));
        m_progress->setValue(int(done));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const ImportOutcome outcome = storeImportedRows(m_session, rows, m_month, import.fieldColumns(), progress);
    m_progress->setVisible(false);
    m_imported = m_imported || outcome.imported > 0;
    const bool clean = outcome.stored && outcome.dropped.isEmpty() && outcome.problems.isEmpty();
    const MessageIcon icon = !outcome.stored ? MessageIcon::Error
                             : clean         ? MessageIcon::Information
                                             : MessageIcon::Warning;
    m_session.messages.showMessage(importSummary(outcome), icon);
}

bool ShowExcelLoadIn(Session &session, const QString &month, const QList<ImportTarget> &targets, QWidget *parent)
{
    if (!isRecordMonthKey(month)) {
        session.messages.showMessage(u"请首先建立/选择工资发放月度！"_s, MessageIcon::Warning);
        return false;
    }
    TfrmExcelLoadIn dialog(session, month, targets, parent);
    runDialog(dialog);
    return dialog.imported();
}

} // namespace quor
