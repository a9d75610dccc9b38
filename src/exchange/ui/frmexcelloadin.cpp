/*
 * Lets the user pick an .xls or .xlsx workbook, previews one worksheet and maps each import target
 * onto one of its column captions, then stores the rows as wage records of the month. Reading a
 * sheet runs on a QThread: startReading hands it a shared ReadResult and StopFlag, and
 * readingDone, queued back to the window's thread, passes the sheet to showSheet. Importing checks
 * the mapping, formula cells and duplicates, then storeRows runs a second thread with its own
 * database connection inside a local event loop, so the window still paints and answers "停止". Only
 * one worker runs at a time, and m_stop always belongs to the latest one.
 */
#include "frmexcelloadin.h"

#include "exchange/importmappings.h"

#include "common/messages.h"
#include "common/silentmessages.h"
#include "common/ui/dialogrunner.h"
#include "data/monthkey.h"
#include "data/session.h"
#include "data/databaseurl.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QEventLoop>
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
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

// The rows of a worksheet for the preview: its captions as titles, the rows
// below them as data.
class SheetTableModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // A null sheet also empties the names, so the view shows no columns. The shown titles start as
    // the full names until setShownNames elides them. The model keeps only the pointer, so the
    // caller must keep the sheet alive until it sets another one or null.
    void setSheet(const SheetTable *sheet, const SheetCaptions &captions = {})
    {
        beginResetModel();
        m_sheet = sheet;
        m_names = sheet ? captions.names : QStringList();
        m_firstRow = captions.firstDataRow;
        m_shownNames = m_names;
        endResetModel();
    }

    // The titles as the narrowed columns show them; the whole name stays the tooltip.
    void setShownNames(const QStringList &names)
    {
        m_shownNames = names;
        // Only the titles change, so a header refresh is enough; no model reset is needed. With no
        // names the range is 0 to -1.
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_names.size()) - 1);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The rows are those of the sheet from m_firstRow on. std::max keeps a sheet shorter than
        // its caption area at zero rows: 3 sheet rows with a first data row of 5 give 0, not -2.
        return parent.isValid() || !m_sheet ? 0 : int(std::max<qsizetype>(0, m_sheet->rowCount() - m_firstRow));
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_names.size());
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole || !m_sheet || !index.isValid())
            return {};
        // Preview row 0 is sheet row m_firstRow, so the caption rows never appear as data.
        return m_sheet->cell(m_firstRow + index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
            return m_names.value(section);
        if (role == Qt::DisplayRole) {
            if (orientation == Qt::Horizontal)
                return m_shownNames.value(section);
            // m_firstRow is zero-based: with a first data row of 1 (one heading row), section 0 is
            // labelled 2.
            return int(m_firstRow) + section + 1; // the row number the spreadsheet shows
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const SheetTable *m_sheet = nullptr;
    // Assumes one caption row above the data until setSheet takes the real value from the
    // captions.
    qsizetype m_firstRow = 1;
    QStringList m_names;
    QStringList m_shownNames;
};

namespace {

// The column order of the mapping grid; the type column always shows "CHAR".
enum MappingColumn { CaptionColumn, FieldColumn, TypeColumn, ExcelColumn };

// Widest a preview column may get after fitting; a wider column is narrowed to this and its title
// is elided.
constexpr int kPreviewColumnWidth = 100;
// Fitting to contents measures at most this many columns, each from at most kFittedRows rows.
constexpr int kFittedColumns = 256;
constexpr int kFittedRows = 200;

} // namespace

// What the reading thread hands back.
struct TfrmExcelLoadIn::ReadResult
{
    QString path; // empty: a sheet of the open workbook
    // Zero-based index of the worksheet to read.
    int index = 0;
    // For a new file the thread fills this. For another sheet of the open workbook it is set from
    // m_workbook before the thread starts, so the thread reads from its own result and never from
    // the window's member.
    std::optional<WorkbookFile> book;
    std::optional<SheetTable> sheet;
    QString error;
    // Set when the file could not be opened or has no sheets; readingDone then shows a warning and
    // keeps nothing of the file.
    bool openFailed = false;
};

// What the storing thread hands back, and how far it has come.
struct TfrmExcelLoadIn::StoreJob
{
    ImportOutcome outcome;
    // done and steps are written by the worker's progress callback and read by the 100 ms timer on
    // the window's thread, so they are atomic.
    std::atomic<qsizetype> done{0};
    std::atomic<qsizetype> steps{0};
};

// Builds the widgets and fills the mapping grid with one row per target; no workbook is open yet,
// so import, restore and the sheet list start disabled.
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
    , m_restore(namedButton(this, u"cmdAutoMap"_s, u"恢复自动对应"_s))
    , m_stopButton(namedButton(this, u"cmdStop"_s, u"停止"_s))
    , m_progress(new QProgressBar(this))
    , m_progressTimer(new QTimer(this))
{
    setObjectName(u"TfrmExcelLoadIn"_s);
    setWindowTitle(u"Excel数据导入工具"_s);
    setSizeGripEnabled(true);

    m_cmbTables->setObjectName(u"cmbTables"_s);
    m_cmbTables->setEnabled(false);
    m_cmbTables->setMinimumWidth(220);
    // activated fires only on a user choice, not on the setCurrentIndex in readingDone, so filling
    // the list for a new workbook does not start a second read.
    connect(m_cmbTables, &QComboBox::activated, this, &TfrmExcelLoadIn::chooseSheet);

    m_preview->setObjectName(u"DBGrid1"_s);
    m_preview->setModel(m_previewModel);
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are one text line high plus 6 pixels of padding.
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
    m_progress->setFormat(u"正在读取工作表…"_s);
    m_progress->setTextVisible(true);
    m_stopButton->setVisible(false);
    m_button4->setEnabled(false);
    m_restore->setEnabled(false);
    m_restore->setToolTip(u"按表中的列标题重新自动对应，不用记住的对应关系"_s);

    connect(m_button6, &QPushButton::clicked, this, &TfrmExcelLoadIn::chooseWorkbook);
    connect(m_button1, &QPushButton::clicked, this, &TfrmExcelLoadIn::popUpColumns);
    connect(m_button4, &QPushButton::clicked, this, &TfrmExcelLoadIn::importRows);
    connect(m_button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_restore, &QPushButton::clicked, this, &TfrmExcelLoadIn::restoreAutomatic);
    connect(m_stopButton, &QPushButton::clicked, this, &TfrmExcelLoadIn::stopWork);
    // How often the storing progress is polled while rows are stored.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &TfrmExcelLoadIn::showStoringProgress);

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
    buttons->addWidget(m_stopButton);
    buttons->addStretch();
    for (QPushButton *b : {m_restore, m_button1, m_button4, m_button3})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(880, 620);

    // The grid is still empty here, so mapping() returns nothing and every Excel column starts
    // blank.
    fillMapping();
}

TfrmExcelLoadIn::~TfrmExcelLoadIn()
{
    // Each thread still running is told to stop and waited for, so no worker outlives the window.
    // Any non-null thread was started together with m_stop.
    for (QThread *thread : {m_reader, m_storer}) {
        if (thread) {
            m_stop->request();
            thread->wait();
        }
    }
}

void TfrmExcelLoadIn::fillMapping()
{
    // The current Excel columns are kept by row position, so refilling with the same targets keeps
    // the mapping.
    const QStringList kept = mapping();
    m_mapping->setRowCount(int(m_targets.size()));
    for (int row = 0; row < m_targets.size(); ++row) {
        const ImportTarget &target = m_targets.at(row);
        m_mapping->setItem(row, CaptionColumn, new QTableWidgetItem(target.caption));
        m_mapping->setItem(row, FieldColumn, new QTableWidgetItem(target.field));
        m_mapping->setItem(row, TypeColumn, new QTableWidgetItem(u"CHAR"_s));
        m_mapping->setItem(row, ExcelColumn, new QTableWidgetItem(kept.value(row)));
    }
    // A selected row is needed, because the column menu writes into the current row.
    if (m_mapping->rowCount() > 0 && m_mapping->currentRow() < 0)
        m_mapping->selectRow(0);
}

QStringList TfrmExcelLoadIn::mapping() const
{
    QStringList columns;
    for (int row = 0; row < m_mapping->rowCount(); ++row) {
        const QTableWidgetItem *item = m_mapping->item(row, ExcelColumn);
        // A missing item gives an empty entry, so the list stays aligned with the rows.
        columns.append(item ? item->text() : QString());
    }
    return columns;
}

void TfrmExcelLoadIn::setMapping(const QStringList &columns)
{
    for (int row = 0; row < m_mapping->rowCount(); ++row) {
        // QStringList::value returns an empty string past the end, so a shorter list blanks the
        // remaining rows.
        if (QTableWidgetItem *item = m_mapping->item(row, ExcelColumn))
            item->setText(columns.value(row));
    }
}

void TfrmExcelLoadIn::closeWorkbook()
{
    // The model is detached first because the sheet it points into is destroyed next.
    m_previewModel->setSheet(nullptr);
    m_workbook.reset();
    m_sheetTable.reset();
    m_captions = {};
    // -1 means no worksheet is shown.
    m_sheet = -1;
    m_cmbTables->clear();
    m_cmbTables->setEnabled(false);
    m_columnMenu->clear();
    m_button4->setEnabled(false);
    m_restore->setEnabled(false);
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
    // The previous workbook is dropped before reading. If the new file fails to open, the window
    // is left empty, not showing the old file.
    closeWorkbook();
    startReading(*file, 0);
}

void TfrmExcelLoadIn::startReading(const QString &path, int index)
{
    // Only one read at a time: a request made while reading is ignored.
    if (m_reader)
        return;
    // Each run gets its own StopFlag, so a stop requested for an earlier run has no effect on this
    // one.
    m_stop = std::make_shared<StopFlag>();
    m_read = std::make_shared<ReadResult>();
    m_read->path = path;
    m_read->index = index;
    if (path.isEmpty())
        m_read->book = m_workbook;
    // The thread owns copies of what it needs: a closed window leaves it nothing to touch.
    m_reader = QThread::create([read = m_read, stop = m_stop] {
        if (!read->path.isEmpty()) {
            read->book = WorkbookFile::open(read->path, &read->error);
            if (!read->book || read->book->sheetNames().isEmpty()) {
                read->openFailed = true;
                return;
            }
        }
        // The message is set before reading, so a missing workbook or a read that fails without
        // writing an error still has one; readSheet may overwrite it.
        read->error = u"工作簿中没有这张表"_s;
        read->sheet = read->book ? read->book->readSheet(read->index, &read->error, stop.get()) : std::nullopt;
    });
    m_reader->setObjectName(u"workbookReader"_s);
    m_reader->setParent(this); // a window closed during a read deletes it after waiting for it
    // finished is emitted on the worker thread, so readingDone is queued to the window's thread,
    // where the widgets may be touched.
    connect(m_reader, &QThread::finished, this, &TfrmExcelLoadIn::readingDone);
    setBusy(true);
    m_reader->start();
}

void TfrmExcelLoadIn::readingDone()
{
    // deleteLater, because this runs from the thread object's own finished signal.
    m_reader->deleteLater();
    m_reader = nullptr;
    setBusy(false);
    // The result is moved out, so m_read is free for the next startReading.
    const std::shared_ptr<ReadResult> read = std::move(m_read);
    // A stopped read is discarded even if it completed.
    if (m_stop->requested())
        return; // stopped: the window stays as it was before the reading
    if (read->openFailed) {
        m_session.messages.showMessage(u"确认选择的数据文件是正确的数据文件！"_s
                                           + (read->error.isEmpty() ? QString() : u"\n"_s + read->error),
                                       MessageIcon::Warning);
        return;
    }
    const bool newBook = !read->path.isEmpty();
    // Only a new file fills the sheet list; index 0 matches the index chooseWorkbook asked for.
    if (newBook) {
        m_workbook = std::move(read->book);
        m_cmbTables->addItems(m_workbook->sheetNames());
        m_cmbTables->setCurrentIndex(0);
    }
    // The workbook stays open when only the sheet failed, so another sheet can still be chosen
    // from the list.
    if (!read->sheet) {
        m_session.messages.showMessage(u"读取数据表发生错误！\n"_s + read->error, MessageIcon::Error);
        return;
    }
    showSheet(std::move(*read->sheet), read->index, newBook);
}

void TfrmExcelLoadIn::setBusy(bool busy, const QString &doing)
{
    // Always indeterminate at first; while rows are stored, showStoringProgress sets a real range
    // once the first step is reported.
    m_progress->setRange(0, 0); // how far a sheet is read is not known before its end
    m_progress->setFormat(doing.isEmpty() ? u"正在读取工作表…"_s : doing);
    m_progress->setVisible(busy);
    m_stopButton->setVisible(busy);
    m_button6->setEnabled(!busy);
    m_button1->setEnabled(!busy);
    // The sheet list is usable only when idle and a workbook is loaded.
    m_cmbTables->setEnabled(!busy && m_workbook.has_value());
    // Becoming busy turns import and restore off, but becoming idle does not turn them back on;
    // showSheet and storeRows do that.
    if (busy) {
        m_button4->setEnabled(false);
        m_restore->setEnabled(false);
    }
}

void TfrmExcelLoadIn::stopWork()
{
    // Does nothing before the first run; the running thread checks the flag.
    if (m_stop)
        m_stop->request();
}

bool TfrmExcelLoadIn::mayClose()
{
    // The storer is asked about first, because stopping it stores no records at all.
    QThread *running = m_storer ? m_storer : m_reader;
    if (!running)
        return true;
    if (!m_session.messages.askYesNo(m_storer ? u"正在导入数据，停止导入并关闭窗口吗？（停止后不导入任何记录）"_s
                                              : u"正在读取工作表，停止读取并关闭窗口吗？"_s))
        return false;
    m_stop->request();
    // Blocks until the worker returns. If this happens inside storeRows' local loop, storeRows
    // resumes after the window has closed, and importRows then sees it is hidden.
    running->wait();
    return true;
}

void TfrmExcelLoadIn::reject()
{
    if (mayClose())
        FormDialog::reject();
}

QStringList TfrmExcelLoadIn::automaticMapping() const
{
    // The empty third argument gives no previous columns as hints, only the captions and targets.
    return autoMapColumns(m_targets, m_captions.names, {});
}

void TfrmExcelLoadIn::restoreAutomatic()
{
    // Restoring needs a shown sheet, because the automatic mapping comes from its captions.
    if (m_sheetTable)
        setMapping(automaticMapping());
}

void TfrmExcelLoadIn::showSheet(SheetTable table, int index, bool newBook)
{
    // Detached before m_sheetTable is reassigned, because the model points into it.
    m_previewModel->setSheet(nullptr);
    m_columnMenu->clear();
    m_sheet = index;
    m_sheetTable = std::move(table);
    const SheetTable &sheet = *m_sheetTable;
    // findCaptions decides which row holds the captions and where the data starts; both the
    // preview and the mapping use the result.
    m_captions = findCaptions(sheet, m_targets);
    m_previewModel->setSheet(&sheet, m_captions);
    // Fitted from the first rows of the first columns: one stray cell at XFD1048576
    // must not make the window measure 16,384 columns of a million rows.
    m_preview->horizontalHeader()->setResizeContentsPrecision(kFittedRows);
    for (int c = 0; c < std::min(m_previewModel->columnCount(), kFittedColumns); ++c)
        m_preview->resizeColumnToContents(c);
    QStringList shown = m_captions.names;
    const QFontMetrics metrics = m_preview->horizontalHeader()->fontMetrics();
    // A column fitted wider than 100 pixels is cut to 100, and its title is elided into 88 pixels;
    // the full caption stays in m_names for the tooltip.
    for (int c = 0; c < m_previewModel->columnCount(); ++c) {
        if (m_preview->columnWidth(c) > kPreviewColumnWidth) {
            m_preview->setColumnWidth(c, kPreviewColumnWidth);
            shown[c] = metrics.elidedText(shown.at(c), Qt::ElideRight, kPreviewColumnWidth - 12);
        }
    }
    m_previewModel->setShownNames(shown);
    // One menu action for each caption that has a name; choosing one writes that caption into the
    // selected mapping row.
    for (const QString &name : std::as_const(m_captions.names)) {
        if (name.isEmpty())
            continue; // a column without a heading cannot be named in a mapping
        QAction *action = m_columnMenu->addAction(name);
        // The name is captured by value, so the action keeps working after m_captions is replaced.
        connect(action, &QAction::triggered, this, [this, name] {
            const int row = m_mapping->currentRow();
            if (QTableWidgetItem *item = row >= 0 ? m_mapping->item(row, ExcelColumn) : nullptr)
                item->setText(name);
        });
    }
    m_cmbTables->setEnabled(true);
    m_restore->setEnabled(true);
    if (!newBook)
        return; // the mapping survives a change of worksheet
    // For a new workbook the rows are rebuilt. The previous columns serve as hints for
    // autoMapColumns, then a mapping remembered for these captions takes precedence, with the
    // automatic one as fallback.
    fillMapping();
    const QStringList automatic = autoMapColumns(m_targets, m_captions.names, mapping());
    const ImportMappingStore store(ImportMappingStore::fileIn(m_session.folder.path(u"DB"_s)));
    setMapping(store.recall(m_captions.names, m_targets, automatic).value_or(automatic));
    m_button4->setEnabled(true);
}

void TfrmExcelLoadIn::chooseSheet()
{
    // The old sheet is dropped before the new one is read, so the preview never points at a
    // destroyed table.
    const int index = m_cmbTables->currentIndex();
    m_previewModel->setSheet(nullptr);
    m_sheetTable.reset();
    m_columnMenu->clear();
    startReading(QString(), index);
}

void TfrmExcelLoadIn::popUpColumns()
{
    // An empty menu means no sheet is shown or none of its captions has a name.
    if (m_columnMenu->isEmpty()) {
        m_session.messages.showMessage(u"请首先选择源Excel数据文件，然后再指定列对应关系。"_s);
        return;
    }
    // Opens just below the button.
    m_columnMenu->popup(m_button1->mapToGlobal(QPoint(0, m_button1->height())));
}

void TfrmExcelLoadIn::importRows()
{
    // Needs a shown sheet and no read in progress.
    if (!m_sheetTable || m_reader)
        return;
    const SheetTable &sheet = *m_sheetTable;
    const QStringList columns = mapping();
    const RecordImport import(m_targets, columns, m_month, QDateTime::currentDateTime());
    // Any refusal from the mapping stops the import before anything is converted.
    if (const QStringList refusals = import.refusals(); !refusals.isEmpty()) {
        m_session.messages.showMessage(u"不能导入：\n"_s + refusals.join(u"\n"_s), MessageIcon::Warning);
        return;
    }
    // These are formula cells with no saved result; they would import as empty, so the user is
    // asked first.
    if (const QStringList cells = import.uncomputedCells(sheet); !cells.isEmpty()) {
        const QString summary = u"以下 %1 个单元格是公式，但文件中没有保存计算结果（常见于程序生成的表格），"
                                "导入后为空："_s.arg(cells.size());
        if (!m_session.messages.askReport(summary, cells, u"仍然导入吗？（可先在 Excel 中打开并保存该文件）"_s))
            return;
    }
    // Converted once, then used both for the duplicate check and for storing.
    const QList<ImportedRow> rows = import.convertAll(sheet);
    DuplicatePolicy policy = DuplicatePolicy::Add;
    // nullopt means the database could not be read, which is different from an empty list of
    // duplicates.
    const std::optional<QList<DuplicateRow>> duplicates = findDuplicates(m_session.dm, m_month, rows);
    if (!duplicates) {
        m_session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return;
    }
    if (!duplicates->isEmpty()) {
        QStringList names;
        // At most 8 rows are named: with 12 duplicates, 8 lines are listed, then "……共 12 行".
        for (const DuplicateRow &d : std::as_const(*duplicates).first(std::min<qsizetype>(8, duplicates->size())))
            names.append(u"第 %1 行：%2"_s.arg(d.sheetRow).arg(d.employee));
        if (duplicates->size() > names.size())
            names.append(u"……共 %1 行"_s.arg(duplicates->size()));
        const int choice = m_session.messages.askChoice(
            u"表中有 %1 行的职员本月已有记录（按职员编码，没有编码时按姓名）：\n%2\n\n如何处理这些行？"_s
                .arg(duplicates->size())
                .arg(names.join(u"\n"_s)),
            {u"跳过这些行"_s, u"替换原有记录"_s, u"仍然添加"_s, u"取消"_s});
        // 3 ("取消") or a negative answer, meaning the question was dismissed, cancels the import.
        if (choice < 0 || choice > 2)
            return;
        // Choices 0 to 2 map in order onto skip, replace and add.
        policy = std::array{DuplicatePolicy::Skip, DuplicatePolicy::Replace, DuplicatePolicy::Add}.at(choice);
    }
    const ImportOutcome outcome = storeRows(rows, import.fieldColumns(), policy);
    // Stays true once any import has stored rows; ShowExcelLoadIn returns it.
    m_imported = m_imported || outcome.imported > 0;
    if (outcome.stored) {
        const ImportMappingStore store(ImportMappingStore::fileIn(m_session.folder.path(u"DB"_s)));
        store.remember(m_captions.names, m_targets, columns); // a mapping not kept costs clicks, not data
    }
    // Stored rows are not offered for a second import; stopped ones are.
    m_button4->setEnabled(!outcome.stored);
    if (outcome.stopped && !isVisible())
        return; // stopped by closing the window
    // Clean means stored with no dropped rows and no problems; stored with either gives a warning,
    // not stored gives an error.
    const bool clean = outcome.stored && outcome.dropped.isEmpty() && outcome.problems.isEmpty();
    const MessageIcon icon = !outcome.stored ? MessageIcon::Error
                             : clean         ? MessageIcon::Information
                                             : MessageIcon::Warning;
    const ImportReport report = importReport(outcome);
    m_session.messages.showReport(report.summary, report.lines, icon);
}

ImportOutcome TfrmExcelLoadIn::storeRows(const QList<ImportedRow> &rows, const QHash<QString, QString> &fieldColumns,
                                         DuplicatePolicy policy)
{
    // A fresh flag, so a stop left over from reading does not end the storing.
    m_stop = std::make_shared<StopFlag>();
    m_store = std::make_shared<StoreJob>();
    // Taken from the session on the window's thread and passed into the worker by value.
    const WageCalculation::Settings settings{m_session.state.gsLimit, m_session.state.showDecimals()};
    // A database connection serves only the thread that opened it: the worker
    // opens its own and holds the transaction on it, while the window's
    // connection stays idle (this window waits and the others are behind it).
    m_storer = QThread::create([job = m_store, stop = m_stop, folder = m_session.folder,
                                access = m_session.dm.access(), choice = configuredDatabase(m_session.folder),
                                settings, rows, month = m_month, fieldColumns, policy] {
        // The worker's TDM reports through this local SilentMessages instead of the session's
        // messages.
        SilentMessages quiet;
        TDM dm(folder, quiet, choice, access);
        if (!dm.isOpen()) {
            // Only failure is set; the rest of the outcome keeps its defaults.
            job->outcome.failure = u"无法打开数据库 DB\\ZYDB.dat。"_s;
            return;
        }
        const auto progress = [&job](qsizetype done, qsizetype steps) {
            // steps is written before done, so the timer sees a nonzero total before it divides.
            job->steps = steps;
            job->done = done;
        };
        job->outcome = storeImportedRows(dm, settings, rows, month, fieldColumns, progress, policy, stop.get());
    });
    m_storer->setObjectName(u"importStorer"_s);
    // The local loop ends when the worker finishes, so storeRows returns its outcome to importRows
    // synchronously.
    QEventLoop loop;
    connect(m_storer, &QThread::finished, &loop, &QEventLoop::quit);
    setBusy(true, u"正在导入… %p%"_s);
    m_button4->setEnabled(false);
    m_progressTimer->start();
    m_storer->start();
    // The window paints and answers "停止" meanwhile.
    loop.exec();
    m_progressTimer->stop();
    // wait makes sure the thread has fully ended before the QThread is deleted.
    m_storer->wait();
    delete m_storer;
    m_storer = nullptr;
    setBusy(false);
    m_restore->setEnabled(m_sheetTable.has_value());
    // exchange empties m_store, so a late timer tick finds no job.
    return std::exchange(m_store, nullptr)->outcome;
}

void TfrmExcelLoadIn::showStoringProgress()
{
    // Before the first progress report steps is 0, and the bar stays indeterminate.
    const qsizetype steps = m_store ? m_store->steps.load() : 0;
    if (steps <= 0)
        return;
    m_progress->setRange(0, 1000);
    // Scaled to thousandths: 250 done of 1,000 steps sets 250; 3 of 7 sets 428.
    m_progress->setValue(int(m_store->done.load() * 1000 / steps));
}

bool ShowExcelLoadIn(Session &session, const QString &month, const QList<ImportTarget> &targets, QWidget *parent)
{
    // Without a record month there is nothing to import into, so the dialog is not opened.
    if (!isRecordMonthKey(month)) {
        session.messages.showMessage(u"请首先建立/选择工资发放月度！"_s, MessageIcon::Warning);
        return false;
    }
    TfrmExcelLoadIn dialog(session, month, targets, parent);
    runDialog(dialog);
    return dialog.imported();
}

} // namespace quor
