/*
 * A modal dialog that writes one slip file per employee from a template into a chosen folder, then
 * mails those slips over SMTP while showing the month's send log in a table. The work runs in a
 * SlipRunner owned by the dialog. Its progress, status, attachment, attempted, generated and
 * mailed signals drive the progress bar, the status bar, the send log and the end-of-run reports.
 * FormShow must run before the dialog is shown: it loads the stored mail settings and content into
 * the controls and into m_saved and m_savedContent. settingsFromControls builds on those saved
 * copies, and done() compares against them to decide whether to save. setRunning alone sets which
 * controls are enabled, based on whether a run is active, m_generated and the chosen format.
 */
#include "frmeleelegzbill.h"

#include "exchange/slipgenerator.h"
#include "exchange/slipmailer.h"
#include "exchange/sliprunner.h"
#include "exchange/slipsendlog.h"

#include "common/ui/dialogrunner.h"
#include "common/ui/dialogwidgets.h"
#include "data/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QEvent>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Creates a line edit with the given object name.
QLineEdit *namedEdit(QWidget *parent, const QString &name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Creates a label whose mnemonic moves focus to the buddy widget.
QLabel *buddyLabel(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

TfrmEleEleGZBill::TfrmEleEleGZBill(Session &session, const QString &month, const QString &templatePath,
                                   SlipWriterFactory writers, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_month(month)
    , m_templatePath(templatePath)
    , m_writers(std::move(writers))
    , m_runner(new SlipRunner(this))
{
    setObjectName(u"TfrmEleEleGZBill"_s);
    setWindowTitle(u"生成电子工资条(直接按打印格式，生成Excel工资条文件，用于通过Excel发送工资条)"_s);

    m_editPath = namedEdit(this, u"EditPath"_s);
    m_editPath->setReadOnly(true);
    // With the event filter, a double-click on the read-only path edit opens the folder chooser
    // (see eventFilter).
    m_editPath->installEventFilter(this);
    QPushButton *button1 = namedButton(this, u"Button1"_s, u"选择"_s);
    m_lblHint = new QLabel(this);
    m_lblHint->setObjectName(u"lblHint"_s);
    m_lblHint->setMinimumWidth(120);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(u"ProgressBar1"_s);
    // A range of 0..1 at value 0 shows an empty bar until showProgress sets the real total.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_button2 = namedButton(this, u"Button2"_s, u"1:开始生成"_s);
    m_cmdEmail = namedButton(this, u"cmdEmail"_s, u"2:发送邮件"_s);
    m_button3 = namedButton(this, u"Button3"_s, u"关闭"_s);
    m_stop = namedButton(this, u"btnStop"_s, u"停止"_s);
    m_stop->setEnabled(false);
    connect(m_stop, &QPushButton::clicked, this, &TfrmEleEleGZBill::stopRun);
    connect(m_runner, &SlipRunner::progress, this, &TfrmEleEleGZBill::showProgress);
    // Status text from the runner goes straight to the status bar, and the attachment path fills
    // the read-only attachment field.
    connect(m_runner, &SlipRunner::status, this, [this](const QString &text) { m_statusBar->showMessage(text); });
    connect(m_runner, &SlipRunner::attachment, this, [this](const QString &path) { m_attachment->setText(path); });
    connect(m_runner, &SlipRunner::attempted, this, &TfrmEleEleGZBill::logAttempt);
    connect(m_runner, &SlipRunner::generated, this, &TfrmEleEleGZBill::generationEnded);
    connect(m_runner, &SlipRunner::mailed, this, &TfrmEleEleGZBill::mailEnded);
    connect(button1, &QPushButton::clicked, this, &TfrmEleEleGZBill::chooseFolder);
    connect(m_button2, &QPushButton::clicked, this, &TfrmEleEleGZBill::generateSlips);
    connect(m_cmdEmail, &QPushButton::clicked, this, &TfrmEleEleGZBill::sendMail);
    connect(m_button3, &QPushButton::clicked, this, &QDialog::reject); // Esc does the same

    m_format = new QComboBox(this);
    m_format->setObjectName(u"cbFormat"_s);
    m_format->addItem(u"Excel工资条(.xls)"_s, slipFormatKey(SlipFormat::Xls));
    // The PDF entry appears only when the factory is set and returns a writer for PDF. The .xls
    // entry is always first.
    if (m_writers && m_writers(SlipFormat::Pdf))
        m_format->addItem(u"PDF工资条(.pdf)"_s, slipFormatKey(SlipFormat::Pdf));
    m_password = new QComboBox(this);
    m_password->setObjectName(u"cbPdfPassword"_s);
    m_password->addItem(u"不加密"_s, slipPasswordKey(SlipPassword::None));
    m_password->addItem(u"身份证号码后六位"_s, slipPasswordKey(SlipPassword::IdCard6));
    m_password->addItem(u"手机号码后六位"_s, slipPasswordKey(SlipPassword::Mobile6));
    m_password->addItem(u"员工编号"_s, slipPasswordKey(SlipPassword::EmpCode));
    // Changing the format re-applies setRunning, so the password box follows the choice.
    connect(m_format, &QComboBox::currentIndexChanged, this, &TfrmEleEleGZBill::formatChanged);
    m_sendWhich = new QComboBox(this);
    m_sendWhich->setObjectName(u"cbSendWhich"_s);
    // sendMail reads this index: 1 means send to everyone, and 0 means only those not yet sent or
    // that failed.
    m_sendWhich->addItem(u"只发送未发送和失败的"_s);
    m_sendWhich->addItem(u"全部发送"_s);
    m_sendStatus = new QTableWidget(0, 4, this);
    m_sendStatus->setObjectName(u"twSendStatus"_s);
    m_sendStatus->setHorizontalHeaderLabels({u"序号"_s, u"姓名"_s, u"邮件地址"_s, u"发送状态"_s});
    m_sendStatus->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sendStatus->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_sendStatus->verticalHeader()->hide();
    m_sendStatus->horizontalHeader()->setStretchLastSection(true);
    m_sendStatus->setMinimumHeight(130);

    auto *group = new QGroupBox(u"配置"_s, this);
    group->setObjectName(u"GroupBox1"_s);
    m_smtp = namedEdit(group, u"le_smtp"_s);
    m_port = namedEdit(group, u"le_port"_s);
    m_port->setMaximumWidth(80);
    m_authentication = new QCheckBox(u"是否服务器验证"_s, group);
    m_authentication->setObjectName(u"cb_authentication"_s);
    m_user = namedEdit(group, u"le_user"_s);
    m_pass = namedEdit(group, u"le_pass"_s);
    m_pass->setEchoMode(QLineEdit::Password);
    m_pass->setStyleSheet(u"lineedit-password-character: 35;"_s); // '#'
    m_email = namedEdit(group, u"le_email"_s);
    m_title = namedEdit(group, u"le_title"_s);
    m_content = new QPlainTextEdit(group);
    m_content->setObjectName(u"me_content"_s);
    // FormShow replaces this default with the stored content.
    m_content->setPlainText(defaultMailContent());
    m_attachment = namedEdit(group, u"ledAttachment"_s);
    m_attachment->setReadOnly(true);
    m_lblPlainLogin = new QLabel(u"comm.ini 中设置了 allowplainlogin=1：邮件服务器不支持加密连接时，"
                                 u"SMTP用户名和密码将以明文发送。"_s,
                                 group);
    m_lblPlainLogin->setObjectName(u"lblPlainLogin"_s);
    m_lblPlainLogin->setWordWrap(true);
    m_lblPlainLogin->setStyleSheet(u"color: #b00000;"_s);
    // FormShow shows this warning only when the loaded settings allow plain login.
    m_lblPlainLogin->setVisible(false);

    auto *settings = new QGridLayout(group);
    settings->addWidget(buddyLabel(group, u"SMTP："_s, m_smtp), 0, 0);
    settings->addWidget(m_smtp, 0, 1);
    settings->addWidget(buddyLabel(group, u"端口："_s, m_port), 0, 2);
    settings->addWidget(m_port, 0, 3);
    settings->addWidget(m_authentication, 1, 1, 1, 3);
    settings->addWidget(buddyLabel(group, u"SMTP用户名："_s, m_user), 2, 0);
    settings->addWidget(m_user, 2, 1);
    settings->addWidget(buddyLabel(group, u"SMTP密码："_s, m_pass), 2, 2);
    settings->addWidget(m_pass, 2, 3);
    settings->addWidget(buddyLabel(group, u"发送者(回复地址)："_s, m_email), 3, 0);
    settings->addWidget(m_email, 3, 1, 1, 3);
    settings->addWidget(buddyLabel(group, u"标题："_s, m_title), 4, 0);
    settings->addWidget(m_title, 4, 1, 1, 3);
    settings->addWidget(buddyLabel(group, u"内容："_s, m_content), 5, 0, Qt::AlignTop);
    settings->addWidget(m_content, 5, 1, 1, 3);
    settings->addWidget(buddyLabel(group, u"附件："_s, m_attachment), 6, 0);
    settings->addWidget(m_attachment, 6, 1, 1, 3);
    settings->addWidget(m_lblPlainLogin, 7, 0, 1, 4);
    settings->setColumnStretch(1, 3);
    settings->setColumnStretch(3, 2);
    settings->setRowStretch(5, 1);

    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName(u"StatusBar1"_s);
    m_statusBar->setSizeGripEnabled(false);
    m_statusBar->showMessage(u"就绪..."_s);

    auto *path = new QHBoxLayout;
    path->addWidget(m_editPath, 1);
    path->addWidget(button1);
    auto *hint = new QHBoxLayout;
    hint->addWidget(new QLabel(u"电子工资条生成进度提示："_s, this));
    hint->addWidget(m_lblHint);
    hint->addWidget(m_progress, 1);
    hint->addWidget(m_stop);
    auto *format = new QHBoxLayout;
    format->addWidget(buddyLabel(this, u"工资条格式："_s, m_format));
    format->addWidget(m_format);
    format->addSpacing(12);
    format->addWidget(buddyLabel(this, u"PDF打开密码："_s, m_password));
    format->addWidget(m_password);
    format->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_button2);
    buttons->addWidget(m_cmdEmail);
    buttons->addWidget(m_sendWhich);
    buttons->addStretch();
    buttons->addWidget(m_button3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buddyLabel(this, u"指定电子工资条的存放路径："_s, m_editPath));
    layout->addLayout(path);
    layout->addLayout(format);
    layout->addLayout(hint);
    layout->addLayout(buttons);
    layout->addSpacing(6);
    layout->addWidget(new QLabel(u"发送电子邮件设置："_s, this));
    layout->addWidget(group, 1);
    layout->addWidget(new QLabel(u"本月发送记录："_s, this));
    layout->addWidget(m_sendStatus, 1);
    layout->addWidget(m_statusBar);
    // Within a 768-pixel screen together with the window frame.
    const QSize available = screen()->availableGeometry().size() - QSize(24, 48);
    resize(std::min(680, available.width()), std::min(760, available.height()));
}

void TfrmEleEleGZBill::FormShow()
{
    m_saved = loadMailSettings(m_session.folder);
    m_savedContent = loadMailContent(m_session.folder);
    m_smtp->setText(m_saved.smtp);
    m_port->setText(m_saved.port);
    m_authentication->setChecked(m_saved.authentication);
    m_user->setText(m_saved.user);
    m_pass->setText(m_saved.pass);
    m_email->setText(m_saved.email);
    m_title->setText(m_saved.emailTitle);
    m_attachment->setText(m_saved.attachment);
    m_content->setPlainText(m_savedContent);
    m_lblPlainLogin->setVisible(m_saved.allowPlainLogin);
    // findData returns -1 when the stored key is not offered, for example a saved PDF choice with
    // no PDF writer. max(0, …) then falls back to the first entry.
    m_format->setCurrentIndex(std::max(0, m_format->findData(slipFormatKey(m_saved.slipFormat))));
    m_password->setCurrentIndex(std::max(0, m_password->findData(slipPasswordKey(m_saved.pdfPassword))));
    // formatChanged applies the enabled states, and showSendStatus fills the send table.
    formatChanged();
    showSendStatus();
}

void TfrmEleEleGZBill::formatChanged()
{
    // Only a PDF slip carries a password.
    setRunning(m_runner->isRunning());
}

std::shared_ptr<SlipWriter> TfrmEleEleGZBill::chosenWriter() const
{
    // An unknown key falls back to Xls. A missing factory, or one that returns no writer for the
    // format, falls back to makeXlsSlipWriter.
    const SlipFormat format = slipFormatFromKey(m_format->currentData().toString()).value_or(SlipFormat::Xls);
    std::shared_ptr<SlipWriter> writer = m_writers ? m_writers(format) : nullptr;
    return writer ? writer : std::shared_ptr<SlipWriter>(makeXlsSlipWriter());
}

void TfrmEleEleGZBill::showSendStatus()
{
    QString error;
    const std::optional<QList<SlipRecipient>> recipients = loadSlipRecipients(m_session.dm, m_month, &error);
    const std::optional<QHash<int, SlipSendState>> states = SlipSendLog(m_session.dm).states(m_month, &error);
    // Both reads share one error string. The table is emptied before the results are checked, so a
    // failed read leaves it empty.
    m_sendStatus->setRowCount(0);
    if (!recipients || !states) {
        m_statusBar->showMessage(u"无法读取发送记录："_s + error);
        return;
    }
    // slipSendRows joins each recipient with its logged send state to make the number, name,
    // address and status cells.
    const QList<SlipSendRow> rows = slipSendRows(*recipients, *states);
    m_sendStatus->setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const SlipSendRow &row = rows.at(i);
        const QStringList cells{QString::number(row.number), row.name, row.address, row.status};
        for (int c = 0; c < cells.size(); ++c) {
            auto *item = new QTableWidgetItem(cells.at(c));
            item->setToolTip(cells.at(c)); // a server's long reply is cut in the column
            m_sendStatus->setItem(i, c, item);
        }
    }
    m_sendStatus->resizeColumnsToContents();
    // Sizing to the contents takes the last column's stretch away; it is given back.
    m_sendStatus->horizontalHeader()->setStretchLastSection(false);
    // Switching stretch off and on again makes the header apply it anew after the resize.
    m_sendStatus->horizontalHeader()->setStretchLastSection(true);
}

MailSettings TfrmEleEleGZBill::settingsFromControls() const
{
    MailSettings settings = m_saved; // keeps what has no control, the CA file
    settings.smtp = m_smtp->text();
    settings.port = m_port->text();
    settings.authentication = m_authentication->isChecked();
    settings.user = m_user->text();
    settings.pass = m_pass->text();
    settings.email = m_email->text();
    settings.emailTitle = m_title->text();
    settings.attachment = m_attachment->text();
    // These use the same fallbacks as chosenWriter: Xls for an unknown format and no password for
    // an unknown password key.
    settings.slipFormat = slipFormatFromKey(m_format->currentData().toString()).value_or(SlipFormat::Xls);
    settings.pdfPassword = slipPasswordFromKey(m_password->currentData().toString()).value_or(SlipPassword::None);
    return settings;
}

bool TfrmEleEleGZBill::SavePara()
{
    const MailSettings settings = settingsFromControls();
    const QString content = m_content->toPlainText();
    QString error;
    const bool saved = saveMailPara(m_session.folder, settings, content, &error);
    // The warning is shown whenever an error text comes back, even if the save succeeded.
    if (!error.isEmpty())
        m_session.messages.showMessage(u"邮件设置没有保存：\n"_s + error, MessageIcon::Warning);
    // The saved copies are updated only on success, so after a failure the controls still compare
    // as changed.
    if (!saved)
        return false;
    m_saved = settings;
    m_savedContent = content;
    return true;
}

bool TfrmEleEleGZBill::isRunning() const
{
    return m_runner->isRunning();
}

// Every close passes through here, including the Close button and Esc through reject().
void TfrmEleEleGZBill::done(int result)
{
    if (m_runner->isRunning()) {
        // The run ends at once; what it did is reported before the window closes.
        if (!m_session.messages.askYesNo(u"正在生成或发送工资条，是否停止并关闭？"_s, MessageIcon::Question))
            return;
        // m_closing stops generationEnded from asking whether to open the folder while the window
        // is closing.
        m_closing = true;
        m_runner->stop();
        QEventLoop wait;
        // Both end signals are connected before the isRunning check, and exec is skipped when the
        // run has already finished. While the loop waits, generationEnded or mailEnded runs and
        // shows its report.
        connect(m_runner, &SlipRunner::generated, &wait, &QEventLoop::quit);
        connect(m_runner, &SlipRunner::mailed, &wait, &QEventLoop::quit);
        if (m_runner->isRunning())
            wait.exec();
    }
    // Saving what was loaded would only rewrite the same values.
    if (settingsFromControls() != m_saved || m_content->toPlainText() != m_savedContent)
        SavePara();
    // A failed save does not block the close.
    QDialog::done(result);
}

bool TfrmEleEleGZBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editPath && event->type() == QEvent::MouseButtonDblClick) {
        chooseFolder();
        // Returning true consumes the double-click so the edit does not handle it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmEleEleGZBill::chooseFolder()
{
    // The output folder cannot be changed during a run.
    if (m_runner->isRunning())
        return;
    if (const std::optional<QString> folder = m_session.messages.chooseFolder(u"选择电子工资条存放路径"_s))
        m_editPath->setText(*folder);
}

void TfrmEleEleGZBill::setRunning(bool running)
{
    // After a generation has started, Generate stays disabled until a run that failed to read or
    // was stopped clears m_generated. Mailing is only blocked while running.
    m_button2->setEnabled(!running && !m_generated);
    m_cmdEmail->setEnabled(!running);
    m_stop->setEnabled(running);
    m_format->setEnabled(!running);
    // The PDF password can be chosen only when idle and with the PDF format selected.
    m_password->setEnabled(!running && m_format->currentData().toString() == slipFormatKey(SlipFormat::Pdf));
    m_sendWhich->setEnabled(!running);
}

void TfrmEleEleGZBill::showProgress(int number, int total)
{
    // Example: 3 of 10 shows "3/10" on a 0..10 bar. A total of 0 still gives range 0..1, because a
    // 0..0 range would make the bar an indeterminate busy indicator.
    m_lblHint->setText(u"%1/%2"_s.arg(number).arg(total));
    m_progress->setRange(0, std::max(total, 1));
    m_progress->setValue(number);
}

void TfrmEleEleGZBill::stopRun()
{
    if (!m_runner->isRunning())
        return;
    // stop() only asks the runner to end. The controls are restored later, when generated or
    // mailed arrives; Stop is disabled at once so it is not pressed again.
    m_runner->stop();
    m_stop->setEnabled(false);
    m_statusBar->showMessage(u"正在停止..."_s);
}

void TfrmEleEleGZBill::generateSlips()
{
    const QString folder = m_editPath->text();
    if (folder.isEmpty()) {
        m_session.messages.showMessage(u"请指定电子工资条的存放路径！"_s);
        return;
    }
    SlipGenerationJob job;
    job.templatePath = m_templatePath;
    job.folder = folder;
    job.context = {m_session.state.entName, m_month, m_session.state.showDecimals()};
    job.writer = chosenWriter();
    job.password = settingsFromControls().pdfPassword;

    SlipGenerationReport failed;
    // When the batch cannot be loaded, "failed" holds the reason, and it is reported through
    // generationEnded as if a run had ended.
    std::optional<SlipBatch> batch = loadSlipBatch(m_session.dm, m_month, failed);
    if (!batch) {
        generationEnded(failed);
        return;
    }
    // m_generated is set before the run so Generate stays disabled. m_runFolder records where this
    // run writes, for the open-folder offer.
    m_generated = true;
    m_runFolder = folder;
    showProgress(0, int(batch->sheets.size()));
    m_statusBar->showMessage(u"正在生成工资条..."_s);
    setRunning(true);
    m_runner->generate(std::move(*batch), std::move(job));
}

void TfrmEleEleGZBill::generationEnded(const SlipGenerationReport &report)
{
    // A run that could not read or was stopped may be made again.
    if (!report.itemsRead || report.stopped)
        m_generated = false;
    setRunning(false);
    if (!report.itemsRead) {
        m_session.messages.showMessage(u"读取数据库发生错误！"_s, MessageIcon::Error);
        return;
    }
    m_statusBar->showMessage(report.headline());
    // A complete run read the records, had no failures and found a place for every item. A stopped
    // run always gets a warning icon.
    const bool complete = report.recordsRead && report.failed.isEmpty() && report.itemsWithoutPlace.isEmpty();
    m_session.messages.showReport(report.headline(), report.lines(),
                                  complete && !report.stopped ? MessageIcon::Information : MessageIcon::Warning);
    if (!m_closing && m_session.messages.askYesNo(u"是否立即打开工资条文件所在目录？"_s, MessageIcon::Question))
        m_session.messages.openExternal(m_runFolder);
}

void TfrmEleEleGZBill::sendMail()
{
    SlipMailJob job;
    job.settings = settingsFromControls();
    job.month = m_month;
    job.content = m_content->toPlainText();
    job.senderName = m_session.state.entName;
    job.slipFolder = m_editPath->text();
    // Input is checked before anything is saved, so rejected input is neither stored nor sent.
    if (const QString problem = SlipMailer::checkInput(job); !problem.isEmpty()) {
        m_session.messages.showMessage(problem);
        return;
    }
    // The settings are saved before sending. A failed save only warns (inside SavePara) and does
    // not stop the send.
    SavePara();
    QString error;
    std::optional<QList<SlipRecipient>> recipients = loadSlipRecipients(m_session.dm, m_month, &error);
    if (!recipients) {
        m_session.messages.showMessage(error, MessageIcon::Error);
        return;
    }
    std::optional<QHash<int, SlipSendState>> states = SlipSendLog(m_session.dm).states(m_month, &error);
    if (!states) {
        // An unreadable send log stops the send, because the runner needs each recipient's state.
        m_session.messages.showMessage(sendLogUnreadable(error), MessageIcon::Warning);
        return;
    }
    job.recipients = std::move(*recipients);
    job.sendStates = std::move(*states);
    job.writer = chosenWriter();
    job.showDecimals = m_session.state.showDecimals();
    // Index 1 is "全部发送". Otherwise the runner sends only to recipients whose logged state is not
    // yet sent or failed.
    job.sendAll = m_sendWhich->currentIndex() == 1;

    // Cleared per run, so logAttempt keeps only the first log-write error of this run.
    m_logError.clear();
    showProgress(0, int(job.recipients.size()));
    m_statusBar->showMessage(u"正在连接邮件服务器 %1 ..."_s.arg(job.settings.smtp.trimmed()));
    setRunning(true);
    m_runner->mail(std::move(job));
}

void TfrmEleEleGZBill::logAttempt(const SlipSendAttempt &attempt)
{
    QString error;
    // Every attempt is logged, but only the first failure's text is kept for the final report.
    if (!SlipSendLog(m_session.dm).record(attempt, &error) && m_logError.isEmpty())
        m_logError = error;
}

void TfrmEleEleGZBill::mailEnded(const SlipMailReport &ended)
{
    SlipMailReport report = ended;
    // An error reported by the runner itself takes precedence over one collected by logAttempt.
    if (report.logError.isEmpty())
        report.logError = m_logError;
    setRunning(false);
    // The table is reloaded so the states written during the run are shown.
    showSendStatus();
    // The status line shows report.status, or the first line of the message when the status is
    // empty.
    m_statusBar->showMessage(report.status.isEmpty() ? report.message.section(u'\n', 0, 0) : report.status);
    using Outcome = SlipMailReport::Outcome;
    // Missing input ends with only its message, without a report.
    if (report.outcome == Outcome::InputMissing) {
        m_session.messages.showMessage(report.message, MessageIcon::Warning);
        return;
    }
    // These outcomes show their message first and then, unless the connection-refused case below
    // applies, the full report as well.
    if (report.outcome == Outcome::SlipMissing || report.outcome == Outcome::ConnectFailed)
        m_session.messages.showMessage(report.message, MessageIcon::Warning);
    const bool clean = report.outcome == Outcome::Finished && report.failed.isEmpty()
                       && report.invalidAddresses.isEmpty() && report.logError.isEmpty();
    // A connection refused at the start sent nothing: its message says all.
    if (report.outcome == Outcome::ConnectFailed && report.sent == 0 && report.failed.isEmpty())
        return;
    m_session.messages.showReport(report.status, report.lines(), clean ? MessageIcon::Information : MessageIcon::Warning);
}

void ShowEleGZBill(Session &session, const QString &month, const QString &templatePath, QWidget *parent,
                   SlipWriterFactory writers)
{
    // The dialog lives on the stack. FormShow loads the settings before runDialog shows it.
    TfrmEleEleGZBill form(session, month, templatePath, std::move(writers), parent);
    form.FormShow();
    runDialog(form);
}

} // namespace quor
