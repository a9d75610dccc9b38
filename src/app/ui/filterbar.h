#pragma once

#include "data/wagerecord.h"

#include <QWidget>

class QComboBox;

namespace quor {

struct FilterLists;

// The filter row above the record list: "部门：", "姓名：", "职员编码：" with
// their drop-down fields and "清除条件".
class FilterBar final : public QWidget
{
    Q_OBJECT

public:
    explicit FilterBar(QWidget *parent = nullptr);

    RecordFilters filters() const;
    // New drop-down lists, keeping what is typed.
    void setLists(const FilterLists &lists);
    // Clears the department and name texts, and the code when asked.
    void clearTexts(bool withCode = false);

Q_SIGNALS:
    // A filter was chosen, Enter was pressed in a filter field, or the filters were cleared.
    void filtersChanged();

private:
    QComboBox *m_cmbDepart;
    QComboBox *m_cmbEmpName;
    QComboBox *m_cmbEmpCode;
};

} // namespace quor
