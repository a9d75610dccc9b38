#pragma once

#include "calc/additionaldeductions.h"

#include "common/ui/dialogwidgets.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace quor {

class Messages;
class TDM;
struct Session;

// The special additional deductions of one year with the employees' options, for a grid.
class SpecialDeductionModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit SpecialDeductionModel(QObject *parent = nullptr);
    void setRows(const QList<SpecialDeduction> &rows, const QMap<QString, CumulativeOptions> &options,
                 const QMap<QString, QString> &names);
    const SpecialDeduction &row(int r) const { return m_rows.at(r); }
    CumulativeOptions options(const QString &empCode) const { return m_options.value(empCode.trimmed().toUpper()); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<SpecialDeduction> m_rows;
    QMap<QString, CumulativeOptions> m_options;
    QMap<QString, QString> m_names;
};

// One row: employee code, the month from which it applies, the six monthly
// amounts, and the employee's options of the year.
class TfrmZXKCEdit final : public FormDialog
{
    Q_OBJECT

public:
    TfrmZXKCEdit(Messages &messages, QWidget *parent = nullptr);

    void setRow(const SpecialDeduction &row, const CumulativeOptions &options);
    SpecialDeduction row() const;
    CumulativeOptions options() const;

public Q_SLOTS:
    // "确认(&E)": a code and numbers are required.
    void confirm();

private:
    Messages &m_messages;
    SpecialDeduction m_row;
    QLineEdit *m_editEmpCode;
    QComboBox *m_cmbFromMonth;
    std::array<QLineEdit *, SpecialDeduction::kKinds> m_amounts{};
    QCheckBox *m_chk6W;
    QCheckBox *m_chkFirstJob;
};

// 专项附加扣除: the rows of a year, edited one by one or imported from a worksheet.
class TfrmZXKCSet final : public QDialog
{
    Q_OBJECT

public:
    TfrmZXKCSet(Session &session, int year, QWidget *parent = nullptr);

    // False, after saying so, when the tables cannot be read.
    bool ReadyData();
    int year() const;
    SpecialDeductionModel *model() const { return m_model; }
    // Whether anything was stored while the dialog was open.
    bool changed() const { return m_changed; }

public Q_SLOTS:
    void addRow();    // "新增(&A)"
    void editRow();   // "修改(&E)"
    void deleteRow(); // "删除(&D)"
    void importRows(); // "从Excel导入"

private:
    void editRow(bool adding);

    Session &m_session;
    SpecialDeductionModel *m_model;
    QSpinBox *m_spnYear;
    QTableView *m_grid;
    bool m_changed = false;
};

// Opens the dialog on a year; true when something was stored.
bool ShowZXKCSet(Session &session, int year, QWidget *parent);

} // namespace quor
