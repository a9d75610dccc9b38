#pragma once

#include "common/ui/dialogwidgets.h"
#include "data/parameters.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quor {

struct Session;

// "基本参数设置": the company name and the parameters of the TPara row.
class TfrmParaSet final : public FormDialog
{
    Q_OBJECT

public:
    TfrmParaSet(Session &session, QWidget *parent = nullptr);

    // Fills the controls from the stored row.
    void setForm(const ParaForm &form);
    // What the controls hold now.
    ParaForm form() const;

public Q_SLOTS:
    void save(); // "保存(&S)"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showTopPosMillimetres();

    Session &m_session;
    QLineEdit *m_editEntName;
    QLineEdit *m_editBillHeight;
    QComboBox *m_cmbPrintDays;
    QComboBox *m_cmbJJUnit;
    QComboBox *m_cmbShowFloat;
    QComboBox *m_cmbShowXH;
    QComboBox *m_cmbNameOnTitle;
    QLineEdit *m_editTopPos;
    QSpinBox *m_upDown1;
    QLabel *m_label12;
    QLineEdit *m_editParagraph;
    QLineEdit *m_editPaperWidth;
    QLineEdit *m_editStepTitleGrid;
    QComboBox *m_cmbPrintOrientation;
};

// Opens the dialog on the stored parameters; true when the user saved.
bool ShowParaSet(Session &session, QWidget *parent);

} // namespace quor
