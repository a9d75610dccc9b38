/*
 * Edits the job-title dictionary as plain text in a dialog bound to a Session. The constructor
 * fills the editor from loadJobTitles on the session folder. "自动获取" replaces the text with the
 * titles that collectJobTitles gathers from the session's database. "保存" writes the text back with
 * saveJobTitles and accepts only when that succeeds, so the true result of ShowZWDict means the
 * text was saved.
 */
#include "frmzwdict.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "data/jobtitles.h"
#include "data/session.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

TfrmZWDict::TfrmZWDict(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_editZW(new QPlainTextEdit(this))
{
    setObjectName(u"TfrmZWDict"_s);
    setWindowTitle(u"常用职务字典"_s);
    m_editZW->setObjectName(u"EditZW"_s);
    // Without wrapping, a long title stays on one visual line, so each line on screen is one
    // entry.
    m_editZW->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editZW->setMinimumSize(320, 360);
    m_editZW->setPlainText(loadJobTitles(session.folder));

    QPushButton *autoFill = namedButton(this, u"cmdAuto"_s, u"自动获取"_s);
    QPushButton *save = namedButton(this, u"cmdSH"_s, u"保存(&S)"_s);
    QPushButton *cancel = namedButton(this, u"cmdCancel"_s, u"取消(&X)"_s);
    connect(autoFill, &QPushButton::clicked, this, &TfrmZWDict::collectFromRecords);
    connect(save, &QPushButton::clicked, this, &TfrmZWDict::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(autoFill);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_editZW, 1);
    layout->addLayout(buttons);
}

void TfrmZWDict::save()
{
    QString error;
    // On failure the dialog stays open with the text intact, so the user can try again; the
    // message puts the fixed text and the cause on separate lines.
    if (!saveJobTitles(m_session.folder, m_editZW->toPlainText(), &error)) {
        m_session.messages.showMessage(QString::fromUtf16(jobTitlesSaveFailed) + u'\n' + error, MessageIcon::Error);
        return;
    }
    accept();
}

void TfrmZWDict::collectFromRecords()
{
    const std::optional<QStringList> titles = collectJobTitles(m_session.dm);
    if (!titles) {
        m_session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return;
    }
    // Replaces, and does not merge, whatever was typed; nothing reaches the file until 保存.
    m_editZW->setPlainText(titles->join(u'\n'));
}

bool ShowZWDict(Session &session, QWidget *parent)
{
    TfrmZWDict dialog(session, parent);
    return runDialog(dialog) == QDialog::Accepted;
}

} // namespace quor
