#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace quor {

struct Session;

// "常用职务字典": the job titles of ZW.Txt, one a line.
class TfrmZWDict final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmZWDict(Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void save();            // "保存(&S)"
    void collectFromRecords(); // "自动获取"

private:
    Session &m_session;
    QPlainTextEdit *m_editZW;
};

// Opens the dictionary; true when it was saved.
bool ShowZWDict(Session &session, QWidget *parent);

} // namespace quor
