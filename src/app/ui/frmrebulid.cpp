/*
 * Builds the system-rebuild dialog: a read-only warning, a checkbox to also clear business data,
 * and rebuild and cancel buttons. ShowReBulid first asks for the maintenance password, then runs
 * the dialog. It returns the outcome rebuild last stored, or Stay if the password was refused or
 * rebuild never ran.
 */
#include "frmrebulid.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "data/session.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

TfrmReBulid::TfrmReBulid(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_chkBusiness(new QCheckBox(u"清除业务数据"_s, this))
{
    setObjectName(u"TfrmReBulid"_s);
    setWindowTitle(u"系统重建"_s);

    auto *warningBox = new QGroupBox(u"警告！！！"_s, this);
    warningBox->setObjectName(u"gbWarning"_s);
    QPlainTextEdit *warning = readOnlyLines(warningBox, u"memWarning"_s, rebuildWarningLines());
    auto *warningLayout = new QVBoxLayout(warningBox);
    warningLayout->addWidget(warning);

    m_chkBusiness->setObjectName(u"chkBusiness"_s);

    QPushButton *rebuild = namedButton(this, u"cmdSH"_s, u"系统重建"_s);
    QPushButton *cancel = namedButton(this, u"cmdCancel"_s, u"取消(&X)"_s);
    connect(rebuild, &QPushButton::clicked, this, &TfrmReBulid::rebuild);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(warningBox);
    layout->addWidget(m_chkBusiness);
    layout->addSpacing(8);
    layout->addLayout(buttonRow({rebuild, cancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfrmReBulid::rebuild()
{
    // The outcome is stored on every press. Any result except EndProgram leaves the dialog open
    // for another try or a cancel, and a later cancel still returns the outcome stored last.
    m_outcome = runClearing(m_session.dm, m_session.messages, m_chkBusiness->isChecked());
    if (m_outcome == MaintenanceOutcome::EndProgram)
        accept();
}

MaintenanceOutcome ShowReBulid(Session &session, QWidget *parent)
{
    // If the password is refused, no dialog is built and nothing is cleared.
    if (!maintenancePasswordAccepted(session.state, session.messages))
        return MaintenanceOutcome::Stay;
    TfrmReBulid dialog(session, parent);
    runDialog(dialog);
    return dialog.outcome();
}

} // namespace quor
