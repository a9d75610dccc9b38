#pragma once

#include "wagelistview.h"
#include "wagerecord.h"

#include <QAbstractTableModel>
#include <QList>

#include <array>
#include <bitset>
#include <optional>

namespace quor {

class TDM;

// The wage records of one month as the main window lists them, in a local
// cache: the 63 columns with their two-line titles, formats, visibility and
// footer sums, and in-memory sorting. Loading only reads; the only write is
// the deletion of listed rows, which the list must follow.
class RecordListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ColID,
        ColSortIdx,
        ColGZMonth,
        ColDepartName,
        ColEmpCode,
        ColEmpName,
        ColZWName,
        ColWorkDays,
        ColHourCount,
        ColOneDayMOney,
        ColGZ1,
        ColYFTotal = ColGZ1 + kMaxEarningItems,
        ColKK1,
        ColKKTotal = ColKK1 + kMaxDeductionItems,
        ColGZTotal,
        ColQM,
        ColMobileCode,
        ColBankNo,
        ColEMail,
        ColIDType,
        ColIDNo,
        ColLOGTime,
        ColumnCount
    };

    explicit RecordListModel(QObject *parent = nullptr);

    // Amounts and row numbers right, texts left.
    static Qt::Alignment columnAlignment(int column);

    // The TGZ column a list column shows.
    static QString fieldName(int column);
    // The first column bound to a field, compared without regard to case; -1 if none.
    static int GetCol(const QString &field);

    // Titles and visibility from the month's item set (the base set's when it
    // has none) and the attendance mode (PrintDays). False when the item set could not be read; the
    // columns then keep what they had.
    bool ReadyGrid(const TDM &dm, const QString &month, int printDays);
    bool isColumnVisible(int column) const { return m_visible.test(column); }
    // The columns whose showing is the user's choice (the list's column
    // chooser): job title, remark, contacts, ID document and entry time. The
    // others follow the item set and the attendance mode, or always show.
    static bool isChoosableColumn(int column);
    // Shows or hides a choosable column; any other is left as it is.
    void setColumnVisible(int column, bool visible);
    // The choice of the chooser's columns, kept between sessions in an INI
    // file ("DB/ListColumns.ini"): one key per field, 1 shown, 0 hidden. A
    // column the file does not name keeps its default.
    void recallChosenColumns(const QString &file);
    bool rememberChosenColumns(const QString &file) const;
    QString columnTitle(int column) const { return m_titles.at(column); }

    // Loads the month's records with the filters, every print mark cleared; on
    // failure the list keeps its content.
    bool load(const TDM &dm, const QString &month, const RecordFilters &filters);
    const QString &month() const { return m_month; }
    void clear();

    // Display format of the amounts, "0.00" or "0".
    void setShowDecimals(bool showDecimals);
    bool showDecimals() const { return m_showDecimals; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Text of the footer cell of a column: "合计", the record count, or a sum;
    // also the header data of FooterRole.
    QString footerText(int column) const;
    // The text shown in a cell, without a model index.
    QString cellText(int row, int column) const { return cellText(m_records.at(row), column, row); }
    // Whether a record loaded last carried a print mark (before the list cleared it).
    bool loadedPrintMarks() const { return m_loadedPrintMarks; }

    // Stable in-memory sort by a column; Chinese texts in pinyin order. The
    // sort is remembered until the next load or forgetSort().
    void sortBy(int column, Qt::SortOrder order);
    // The remembered sort; column -1 when the records are in load order.
    struct Sort
    {
        int column = -1;
        Qt::SortOrder order = Qt::AscendingOrder;
    };
    Sort sort() const { return m_sort; }
    void forgetSort() { m_sort = {}; }
    // Sorts again by the remembered sort, after a reload.
    void applySort(Sort sort);

    const WageRecord &record(int row) const { return m_records.at(row); }
    const QList<WageRecord> &records() const { return m_records; }
    int rowOfId(int id) const;
    // A stored amount; NULL reads as 0.
    double amount(int row, int column) const;

    // Shows the three totals of "records", the listed records in list order
    // as recalcListTotals() stored them.
    void showTotals(const QList<WageRecord> &records);
    // Deletes the records of these rows from the database in one transaction,
    // then from the list. Nothing changes when the delete fails or the month is
    // closed (as the database says at the time of writing); "failure" says why
    // when the cause is one the user can act on.
    bool deleteRows(TDM &dm, QList<int> rows, QString *failure = nullptr);

    // The list as a plain value, with the current row and the selected rows of its view.
    WageListView listView(int currentRow = -1, const QList<int> &selectedRows = {}) const;

private:
    QString cellText(const WageRecord &record, int column, int row) const;
    void sortRows(int column, Qt::SortOrder order);

    // Every change of the records forgets the sums.
    void recordsChanged() { m_sums.reset(); }

    QString m_month;
    QList<WageRecord> m_records;
    bool m_loadedPrintMarks = false;
    // The columns' sums, in list order, found in one pass when first shown:
    // the footer asks for them on every paint.
    mutable std::optional<std::array<double, ColumnCount>> m_sums;
    Sort m_sort;
    std::array<QString, ColumnCount> m_titles;
    std::bitset<ColumnCount> m_visible;
    bool m_showDecimals = false;
};

} // namespace quor
