#pragma once

#include "exchange/recordimport.h"

#include "common/stopflag.h"
#include "common/ui/dialogwidgets.h"

#include <memory>
#include <optional>

class QComboBox;
class QThread;
class QTimer;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTableWidget;

namespace quor {

struct Session;
class SheetTableModel;

// "Excel数据导入工具": adds the rows of a worksheet as new wage records of a
// month, its columns mapped onto the record list's columns.
class TfrmExcelLoadIn final : public FormDialog
{
    Q_OBJECT

public:
    TfrmExcelLoadIn(Session &session, QString month, QList<ImportTarget> targets, QWidget *parent = nullptr);
    ~TfrmExcelLoadIn() override;

    // Whether an import stored rows.
    bool imported() const { return m_imported; }
    // Whether a workbook is being read (off the window's thread).
    bool isReading() const { return m_reader != nullptr; }
    // Whether the rows are being stored (off the window's thread).
    bool isStoring() const { return m_storer != nullptr; }

    // Asks before closing while a workbook is being read or rows are stored,
    // and stops that; the title bar's close and Esc come here too.
    void reject() override;

private:
    struct ReadResult;
    struct StoreJob;

    void chooseWorkbook(); // "选择来源Excel数据" (Button6)
    void chooseSheet();    // the table list (cmbTablesClick)
    void popUpColumns();   // "对应设定" (Button1)
    void importRows();     // "导入数据" (Button4)
    void restoreAutomatic(); // "恢复自动对应"
    void stopWork();       // "停止"

    void fillMapping();
    // Reads the sheet (opening the file first when "path" is given) on a thread of its own.
    void startReading(const QString &path, int index);
    void readingDone();
    void showSheet(SheetTable sheet, int index, bool newBook);
    void closeWorkbook();
    // Stores the rows on a thread of its own with a connection of its own,
    // the window's event loop running until it is done.
    ImportOutcome storeRows(const QList<ImportedRow> &rows, const QHash<QString, QString> &fieldColumns,
                            DuplicatePolicy policy);
    void showStoringProgress();
    void setBusy(bool busy, const QString &doing = {});
    bool mayClose();
    QStringList mapping() const;
    void setMapping(const QStringList &columns);
    QStringList automaticMapping() const;

    Session &m_session;
    QString m_month;
    QList<ImportTarget> m_targets;
    std::optional<WorkbookFile> m_workbook;
    std::optional<SheetTable> m_sheetTable; // the sheet chosen, the only one read
    SheetCaptions m_captions;
    int m_sheet = -1;
    bool m_imported = false;
    QThread *m_reader = nullptr;
    std::shared_ptr<StopFlag> m_stop;
    std::shared_ptr<ReadResult> m_read;
    QThread *m_storer = nullptr;
    std::shared_ptr<StoreJob> m_store;

    QPushButton *m_button6;
    QComboBox *m_cmbTables;
    QTableView *m_preview;
    SheetTableModel *m_previewModel;
    QTableWidget *m_mapping;
    QMenu *m_columnMenu;
    QPushButton *m_button1;
    QPushButton *m_button4;
    QPushButton *m_button3;
    QPushButton *m_restore;
    QPushButton *m_stopButton;
    QProgressBar *m_progress;
    QTimer *m_progressTimer;
};

// Opens the import for the month with the record list's targets; true when
// rows were stored (the window reloads).
bool ShowExcelLoadIn(Session &session, const QString &month, const QList<ImportTarget> &targets,
                     QWidget *parent);

} // namespace quor
