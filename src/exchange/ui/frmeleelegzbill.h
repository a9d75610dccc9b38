#pragma once

#include "exchange/mailsettings.h"
#include "exchange/slipwriter.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTableWidget;

namespace quor {

struct Session;
class SlipRunner;
struct SlipGenerationReport;
struct SlipMailReport;
struct SlipSendAttempt;

// "生成电子工资条": writes one slip (workbook or PDF) per employee of a month
// into a chosen folder and mails each employee his or her slip; the send log
// of the month shows beside the names. Both runs go on a thread of their own
// with a progress bar and "停止"; closing during a run asks first.
class TfrmEleEleGZBill final : public QDialog
{
    Q_OBJECT

public:
    // "writers" makes the slip files; the formats it offers are offered.
    TfrmEleEleGZBill(Session &session, const QString &month, const QString &templatePath,
                     SlipWriterFactory writers = excelSlipWriters(), QWidget *parent = nullptr);

    // Reads the mail settings and the mail text into their controls.
    void FormShow();

    // Saves the mail settings and the mail text (SavePara); a file that could
    // not be written is named in a message and the result is false.
    bool SavePara();

    void done(int result) override;

    bool isRunning() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chooseFolder();  // "选择", or a double-click on the folder
    void generateSlips(); // "1:开始生成"
    void sendMail();      // "2:发送邮件"
    void stopRun();       // "停止"
    void showProgress(int number, int total);
    void generationEnded(const SlipGenerationReport &report);
    void mailEnded(const SlipMailReport &report);
    void logAttempt(const SlipSendAttempt &attempt);
    void setRunning(bool running);

    MailSettings settingsFromControls() const;
    void showSendStatus(); // the send log of the month in the status list
    void formatChanged();
    std::shared_ptr<SlipWriter> chosenWriter() const;

    Session &m_session;
    QString m_month;
    QString m_templatePath;
    SlipWriterFactory m_writers;
    MailSettings m_saved;  // as the controls were loaded or last saved
    QString m_savedContent;
    SlipRunner *m_runner;
    QString m_runFolder;   // the folder the running generation writes into
    bool m_generated = false; // one generation per opening
    bool m_closing = false;   // the window closes once the stopped run has reported
    QString m_logError;    // the first attempt of a mail run the send log could not keep

    QLineEdit *m_editPath;
    QLabel *m_lblHint;
    QProgressBar *m_progress;
    QPushButton *m_button2;
    QPushButton *m_cmdEmail;
    QPushButton *m_button3;
    QPushButton *m_stop;
    QLineEdit *m_smtp;
    QLineEdit *m_port;
    QCheckBox *m_authentication;
    QLineEdit *m_user;
    QLineEdit *m_pass;
    QLineEdit *m_email;
    QLineEdit *m_title;
    QPlainTextEdit *m_content;
    QLineEdit *m_attachment;
    QLabel *m_lblPlainLogin; // shown while comm.ini allows a login without encryption
    QStatusBar *m_statusBar;
    QComboBox *m_format;     // Excel or PDF
    QComboBox *m_password;   // the password rule of PDF slips
    QComboBox *m_sendWhich;  // only the unsent and failed, or all
    QTableWidget *m_sendStatus;
};

// Opens the slip dialog for a month with the template (a full path).
void ShowEleGZBill(Session &session, const QString &month, const QString &templatePath, QWidget *parent,
                   SlipWriterFactory writers = excelSlipWriters());

} // namespace quor
