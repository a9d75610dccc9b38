#pragma once

#include "common/ui/dialogwidgets.h"

class QLineEdit;

namespace quor {

struct Session;

// "参数修改密码设置": the old password, the new one and its confirmation.
class TfrmPassSet final : public FormDialog
{
    Q_OBJECT

public:
    explicit TfrmPassSet(Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void confirm(); // "确认(&E)": CheckPass, closing when it says so

private:
    Session &m_session;
    QLineEdit *m_editOldPass;
    QLineEdit *m_editNewPass;
    QLineEdit *m_editConfirmPass;
};

// Opens the dialog; true when a new password was stored.
bool ShowPassSet(Session &session, QWidget *parent);

} // namespace quor
