#pragma once

#include "common/ui/dialogwidgets.h"
#include "data/databasesetting.h"

class QLabel;
class QLineEdit;

namespace quor {

struct Session;

// "数据库服务器": the PostgreSQL server the program uses instead of its
// database file, tested, saved into Database.ini or cleared. The switch takes
// effect at the next start.
class TfrmDBServer final : public FormDialog
{
    Q_OBJECT

public:
    explicit TfrmDBServer(Session &session, QWidget *parent = nullptr);

    ServerFields fields() const;
    QString host() const;
    QString port() const;
    QString database() const;
    QString user() const;
    QString password() const;

public Q_SLOTS:
    void test();  // "测试连接"
    void save();  // "保存"
    void clear(); // "清除"

private:
    // Shows what a button did; a success closes the dialog when asked.
    void report(const ServerAction &action, bool closeOnSuccess);

    Session &m_session;
    QLineEdit *m_edtHost;
    QLineEdit *m_edtPort;
    QLineEdit *m_edtDatabase;
    QLineEdit *m_edtUser;
    QLineEdit *m_edtPassword;
    QLabel *m_lblNote;
};

// Opens the dialog; true when Database.ini was saved or cleared.
bool ShowDBServer(Session &session, QWidget *parent);

} // namespace quor
