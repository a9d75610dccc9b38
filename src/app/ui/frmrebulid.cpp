#include "frmrebulid.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "data/session.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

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
    const QStringList lines = rebuildWarningLines();
    auto *warning = new QPlainTextEdit(lines.join(u'\n'), warningBox);
    warning->setObjectName(u"memWarning"_s);
    warning->setReadOnly(true);
    warning->setFocusPolicy(Qt::NoFocus);
    warning->setLineWrapMode(QPlainTextEdit::NoWrap);
    warning->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    warning->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int width = 0;
    for (const QString &line : lines)
        width = std::max(width, warning->fontMetrics().horizontalAdvance(line));
    warning->setFixedSize(width + 28, warning->fontMetrics().lineSpacing() * 4 + 16);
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
    m_outcome = runClearing(m_session.dm, m_session.messages, m_chkBusiness->isChecked());
    if (m_outcome == MaintenanceOutcome::EndProgram)
        accept();
}

MaintenanceOutcome ShowReBulid(Session &session, QWidget *parent)
{
    if (!maintenancePasswordAccepted(session.state, session.messages))
        return MaintenanceOutcome::Stay;
    TfrmReBulid dialog(session, parent);
    runDialog(dialog);
    return dialog.outcome();
}

} // namespace quor
