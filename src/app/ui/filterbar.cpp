/*
 * Builds the filter row: three editable combo boxes for department, name and code, each with a
 * buddy label, plus a clear command. A user's choice, Enter in a field, or the clear command emits
 * filtersChanged, and filters() reads the three current texts. setLists refills the drop-downs
 * from pinyin-sorted lists without losing typed text.
 */
#include "filterbar.h"

#include "common/collation.h"
#include "common/ui/commands.h"
#include "data/monthops.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

void clearFilterText(QComboBox *combo)
{
    // Clearing the index first leaves no item selected; then the edit text is emptied.
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

// New items for a filter list, in pinyin order, keeping what the user has typed.
void setFilterItems(QComboBox *combo, QStringList items)
{
    sortForReader(items);
    // The text is saved before clear() empties it. setCurrentIndex(-1) drops the item addItems
    // would select, so the typed text comes back unchanged.
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

} // namespace

FilterBar::FilterBar(QWidget *parent)
    : QWidget(parent)
{
    const auto filterCombo = [this](const QString &name) {
        auto *combo = new QComboBox(this);
        combo->setObjectName(name);
        combo->setEditable(true);
        // NoInsert keeps typed text from being added to the list as a new item.
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The typed text is the filter: completing "王" to the first name would
        // filter by that one name instead of the substring.
        combo->setCompleter(nullptr);
        combo->setMinimumContentsLength(10);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // activated fires only on a user's choice, so setLists and clearTexts emit nothing.
        connect(combo, &QComboBox::activated, this, &FilterBar::filtersChanged);
        connect(combo->lineEdit(), &QLineEdit::returnPressed, this, &FilterBar::filtersChanged);
        return combo;
    };
    m_cmbDepart = filterCombo(u"cmbDepart"_s);
    m_cmbEmpName = filterCombo(u"cmbEmpName"_s);
    m_cmbEmpCode = filterCombo(u"cmbEmpCode"_s);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const auto &[caption, combo] :
         {std::pair{u"部门："_s, m_cmbDepart}, {u"姓名："_s, m_cmbEmpName}, {u"职员编码："_s, m_cmbEmpCode}}) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(combo);
        layout->addWidget(label);
        layout->addWidget(combo);
        layout->addSpacing(8);
    }
    QAction *clear = runs(newCommand(this, u"Button15"_s, u"清除条件"_s), this, [this] {
        // Clears all three fields, the code included, and then emits once.
        clearTexts(true);
        Q_EMIT filtersChanged();
    });
    layout->addWidget(commandButton(this, u"Button15"_s, clear));
    layout->addStretch();
}

RecordFilters FilterBar::filters() const
{
    return {m_cmbDepart->currentText(), m_cmbEmpName->currentText(), m_cmbEmpCode->currentText()};
}

void FilterBar::setLists(const FilterLists &lists)
{
    setFilterItems(m_cmbDepart, lists.departments);
    setFilterItems(m_cmbEmpName, lists.names);
    setFilterItems(m_cmbEmpCode, lists.codes);
}

void FilterBar::clearTexts(bool withCode)
{
    clearFilterText(m_cmbDepart);
    clearFilterText(m_cmbEmpName);
    if (withCode)
        clearFilterText(m_cmbEmpCode);
}

} // namespace quor
