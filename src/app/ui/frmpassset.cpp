/*
 * Provides the dialog that changes the password for parameter changes. The constructor lays out
 * three labelled masked fields, a note and a read-only hint box, and connects the form's confirm
 * button to confirm. confirm passes the three texts to CheckPass and clears fields, stays open or
 * closes according to its verdict. ShowPassSet runs the dialog modally and reports whether it was
 * accepted.
 */
#include "frmpassset.h"

#include "common/ui/dialogrunner.h"
#include "data/passwords.h"
#include "data/session.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

QLineEdit *passwordEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(u"lineedit-password-character: 42;"_s); // shown as "*"
    // The minimum width is about 24 digit widths in the field's font, so it scales with the font
    // instead of a fixed pixel count.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u"0"_s) * 24);
    return edit;
}

} // namespace

TfrmPassSet::TfrmPassSet(Session &session, QWidget *parent)
    : FormDialog(parent)
    , m_session(session)
    , m_editOldPass(passwordEdit(this, u"EditOldPass"_s))
    , m_editNewPass(passwordEdit(this, u"EditNewPass"_s))
    , m_editConfirmPass(passwordEdit(this, u"EditConfirmPass"_s))
{
    setObjectName(u"TfrmPassSet"_s);
    setWindowTitle(u"参数修改密码设置"_s);

    auto *fields = new QGridLayout;
    int row = 0;
    // Each caption is paired with its field, and the row++ in the second addWidget moves each pair
    // onto its own grid row, 0 to 2.
    for (const auto &[caption, edit] : {std::pair{u"原密码"_s, m_editOldPass}, std::pair{u"新密码"_s, m_editNewPass},
                                        std::pair{u"确认新密码"_s, m_editConfirmPass}}) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0, Qt::AlignRight);
        fields->addWidget(edit, row++, 1);
    }
    auto *initial = new QLabel(u"初始密码为746"_s, this);
    initial->setObjectName(u"lblInitial"_s);
    // After the loop, row is 3, so the note sits in the field column under the last field.
    fields->addWidget(initial, row++, 1);

    auto *hintBox = new QGroupBox(u"提示"_s, this);
    hintBox->setObjectName(u"gbHint"_s);
    QPlainTextEdit *hint = readOnlyLines(hintBox, u"memHint"_s, passSetHintLines());
    auto *hintLayout = new QVBoxLayout(hintBox);
    hintLayout->addWidget(hint);

    auto *form = new QVBoxLayout;
    form->addLayout(fields);
    form->addWidget(hintBox);
    const FormButtons buttons = setFormLayout(form, {u"Button1"_s, u"确认(&E)"_s});
    connect(buttons.ok, &QPushButton::clicked, this, &TfrmPassSet::confirm);
}

void TfrmPassSet::confirm()
{
    const PassCheck result = CheckPass(m_session.dm, m_session.state, m_session.messages, m_editOldPass->text(),
                                       m_editNewPass->text(), m_editConfirmPass->text());
    switch (result) {
    // A mismatch clears both new fields and refocuses the first of them, keeping the old password;
    // a wrong old password clears only that field.
    case PassCheck::Mismatch:
        m_editNewPass->clear();
        m_editConfirmPass->clear();
        m_editNewPass->setFocus();
        break;
    case PassCheck::WrongOld:
        m_editOldPass->clear();
        m_editOldPass->setFocus();
        break;
    // Unreadable leaves the fields and the dialog as they are.
    case PassCheck::Unreadable:
        break;
    case PassCheck::Stored:
        accept();
        break;
    // A failed store closes the dialog as rejected, so ShowPassSet returns false for it.
    case PassCheck::StoreFailed:
        reject();
        break;
    }
}

bool ShowPassSet(Session &session, QWidget *parent)
{
    TfrmPassSet dialog(session, parent);
    return runDialog(dialog) == QDialog::Accepted;
}

} // namespace quor
