#pragma once

#include "calc/itemset.h"

#include "common/ui/dialogwidgets.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace quor {

class Messages;
class TDM;
struct Session;

// One wage item: name, enabled state and formula.
class TfrmGZSetEdit final : public FormDialog
{
    Q_OBJECT

public:
    explicit TfrmGZSetEdit(Messages &messages, QWidget *parent = nullptr);

    void setValues(const QString &name, const QString &formula, int enabledIndex);
    // The tax treatment (TaxStu) and, for a deduction, the declaration column
    // (empty: by the item's name). An earning may be an annual bonus; only a
    // deduction shows the declaration column.
    void setTax(ItemSide side, int taxStu, const QString &declareColumn);
    QString name() const;
    QString formula() const;
    int enabledIndex() const;
    int taxStu() const;
    QString declareColumn() const;

public Q_SLOTS:
    // "保存(&S)": refuses an empty name, otherwise closes with result true.
    void save();
    // "个税": sets the formula to the income tax token.
    void useTaxFormula();
    // "累计个税": sets the formula to the cumulative income tax token.
    void useCumulativeTaxFormula();
    // "年终奖个税": sets the formula to the tax of the annual bonus taxed apart.
    void useBonusTaxFormula();
    // On leaving the name: a name that looks like income tax offers either tax formula.
    void checkTaxName();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Messages &m_messages;
    QLineEdit *m_editName;
    QComboBox *m_cmbUseStu;
    QLineEdit *m_editCalcStr;
    QComboBox *m_cmbTaxStu;
    QLabel *m_lblDeclare;
    QComboBox *m_cmbDeclare;
};

// The earning and deduction items of one month (or of the base set).
class TfrmGZBaseSet final : public QDialog
{
    Q_OBJECT

public:
    TfrmGZBaseSet(TDM &dm, Messages &messages, QWidget *parent = nullptr);

    // Loads the item set of the month, falling back to the base set; says so and
    // returns false when the database cannot be read.
    bool ReadyData(const QString &month);
    // Stores the pending edits; says so and returns false on failure. Renamed
    // items offer to rewrite the formulas naming them; a formula that does not
    // parse or names an item the month has not enabled is refused, named.
    bool SaveData();

    const ItemDefinitionSet &itemSet() const { return m_set; }
    // Whether a save stored a changed name, formula or enabled state.
    bool figuresChanged() const { return m_figuresChanged; }

public Q_SLOTS:
    void saveAndClose();    // "保存(&S)"
    void editEarning();     // "修改(&E)" beside the earning items
    void editDeduction();   // "修改(&E)" beside the deduction items

private:
    // Runs the item dialog on a row and puts a saved edit into the cache.
    void editRow(ItemSide side, int row);
    void offerFormulaRewrite();
    QTableView *makeGrid(const QString &name, ItemDefinitionModel &model);
    // Column widths from the captions and the loaded names, within "room"
    // where the captions allow; the grid's size from them.
    void fitGrid(QTableView *grid, int room = QWIDGETSIZE_MAX);

    Messages &m_messages;
    ItemDefinitionSet m_set;
    QLineEdit *m_editGZMonth;
    QTableView *m_gridGZ;
    QTableView *m_gridKK;
    int m_gridRoom = QWIDGETSIZE_MAX; // the width each grid may take on the screen
    bool m_figuresChanged = false;
};

// The single-item dialog: fills it from the three values and writes them back in
// any case; true when the user saved.
bool EditGZSet(Messages &messages, QString &name, QString &formula, int &enabledIndex, QWidget *parent = nullptr);
// The same for a whole row, its tax treatment and declaration column included.
bool EditGZSetItem(Messages &messages, ItemDefinition &item, QWidget *parent = nullptr);

// The item list dialog for a month; true when the user saved, "*figuresChanged"
// whether what was stored changes the computed pay. A set that cannot be read is
// reported and the dialog is not shown.
bool ShowGZBaseSet(Session &session, const QString &month, QWidget *parent = nullptr, bool *figuresChanged = nullptr);

} // namespace quor
