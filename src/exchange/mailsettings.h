#pragma once

#include "slipwriter.h"

#include "common/programfolder.h"

#include <QString>

namespace quor {

// The mail settings of the slip dialog, kept in "comm.ini", section "comm".
struct MailSettings
{
    QString smtp = defaultSmtpHost();
    QString port = QStringLiteral("25");
    bool authentication = false; // "pass1": the server wants a login
    QString user;
    QString pass;                // as typed; the file is readable by its owner only
    QString email;               // sender and reply address
    QString emailTitle;
    QString attachment;          // "ledAttachment": the last attachment, for display
    QString caFile;              // "cafile": certificate authority of a company server, PEM
    // "allowplainlogin": the login may go over an unencrypted connection. Only
    // set by hand in the file; without it a login needs TLS or STARTTLS.
    bool allowPlainLogin = false;
    SlipFormat slipFormat = SlipFormat::Xls;        // "slipformat": xls or pdf
    SlipPassword pdfPassword = SlipPassword::None;  // "pdfpassword": none, idcard6, mobile6, empcode
    // "mailpause": seconds to wait between two mails, for servers that limit
    // the rate (QQ, 163). Only set by hand in the file.
    double mailPause = 0;

    static QString defaultSmtpHost() { return QStringLiteral("smtp.qq.com"); }

    // The port as a whole number; 25 when the text is not one (or out of range).
    int portNumber() const;

    bool operator==(const MailSettings &) const = default;
};

QString mailSettingsFile();  // "comm.ini"
QString mailContentFile();   // "EMailContent.Lst"
QString defaultMailContent(); // "工资条"

// Every key with its default when the file or the key is absent.
MailSettings loadMailSettings(const ProgramFolder &folder);
// Writes every key, keeping other lines of the file; the file is made owner-only.
bool saveMailSettings(const ProgramFolder &folder, const MailSettings &settings, QString *error = nullptr);

// The mail text, UTF-8 or GBK; the default text when the file does not exist.
QString loadMailContent(const ProgramFolder &folder);
bool saveMailContent(const ProgramFolder &folder, const QString &content, QString *error = nullptr);

// SavePara: the settings and then the mail text, each tried. The result is that
// of the settings; a file that could not be written is named in "error", the
// mail text too.
bool saveMailPara(const ProgramFolder &folder, const MailSettings &settings, const QString &content,
                  QString *error = nullptr);

} // namespace quor
