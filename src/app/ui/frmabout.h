#pragma once

#include <QDialog>

class QLabel;

namespace quor {

struct Session;

// "关于..": brand, version and home page.
class TfrmAbout final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(Session &session, QWidget *parent = nullptr);

public Q_SLOTS:
    void openHomePage(); // the link or the logo

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Session &m_session;
    QLabel *m_image1;
};

void ShowAbout(Session &session, QWidget *parent);

} // namespace quor
