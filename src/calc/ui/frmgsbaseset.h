#pragma once

#include "calc/taxrules.h"

#include "common/ui/dialogwidgets.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace quor {

class Messages;
struct Session;

// One bracket: class (set by the program), bound, rate and quick deduction.
class TfrmGSBaseSetEdit final : public FormDialog
{
    Q_OBJECT

public:
    explicit TfrmGSBaseSetEdit(QWidget *parent = nullptr, TaxTable table = TaxTable::Monthly);

    // Edit mode shows the bracket's amounts "0.00"; add mode leaves them blank.
    void setBracket(const TaxBracket &bracket, bool adding);
    // The typed amounts, read by the number-text rule; no value when one is not a number.
    std::optional<TaxBracket> bracket() const;

private:
    TaxBracket m_bracket;
    QComboBox *m_cmbClassIdx;
    QLabel *m_lblYNSTotal;
    QLineEdit *m_editYNSTotal;
    QLineEdit *m_editSLRate;
    QLineEdit *m_editSQKCS;
};

// One bracket table with its commands: the monthly table of "[&个税]" or the
// annual table of "[&累计个税]".
class TaxBracketPage final : public QWidget
{
    Q_OBJECT

public:
    // The monthly page's controls keep the names cmdAdd, cmdEdit, cmdDelete and
    // DBGridEh1; the annual page's end in "LJ" (DBGridEh2).
    TaxBracketPage(TDM &dm, Messages &messages, TaxTable table, QWidget *parent);

    void reload();
    QTableView *grid() const { return m_grid; }

public Q_SLOTS:
    void addBracket();    // "新增(&A)"
    void editBracket();   // "修改(&E)"
    void deleteBracket(); // "删除(&D)"

private:
    // EditGSModel: the bracket dialog in add mode or on the current row.
    void EditGSModel(bool adding);
    void refreshGrid();

    TaxTable m_table;
    TaxRules m_rules;
    Messages &m_messages;
    TaxBracketModel *m_model;
    QTableView *m_grid;
};

// The tax-free threshold and the monthly bracket table; on a second tab the
// annual table of the cumulative withholding.
class TfrmGSBaseSet final : public QDialog
{
    Q_OBJECT

public:
    TfrmGSBaseSet(TDM &dm, Messages &messages, QWidget *parent = nullptr);

    void ReadyData();
    QTabWidget *tabs() const { return m_tabs; }
    TaxBracketPage *page(TaxTable table) const
    {
        return table == TaxTable::Annual ? m_annual : table == TaxTable::Bonus ? m_bonus : m_monthly;
    }

public Q_SLOTS:
    void addBracket() { m_monthly->addBracket(); }       // "新增(&A)"
    void editBracket() { m_monthly->editBracket(); }     // "修改(&E)"
    void deleteBracket() { m_monthly->deleteBracket(); } // "删除(&D)"

Q_SIGNALS:
    // "专项附加扣除…" on the annual page.
    void specialDeductionsRequested();

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void storeThreshold();

    TaxRules m_rules;
    Messages &m_messages;
    QLineEdit *m_editGSLimit;
    QTabWidget *m_tabs;
    // The page of the tab shown.
    TaxBracketPage *currentPage() const;

    TaxBracketPage *m_monthly;
    TaxBracketPage *m_annual;
    TaxBracketPage *m_bonus;
    QString m_storedThreshold;
};

// Opens the rules dialog modally.
void ShowGSBaseSet(Session &session, QWidget *parent);

} // namespace quor
