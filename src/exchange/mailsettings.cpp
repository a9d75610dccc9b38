/*
 * Loads and saves the slip dialog's mail settings as keys of one INI section and the mail text as
 * a separate line file, both inside the program folder. Loading takes each key with the struct's
 * own defaults as fallback and clamps the numeric ones; saving passes free text through iniText so
 * it reads back unchanged and keeps the file owner-only. saveMailPara runs both saves whatever the
 * first one returned and merges their errors into one message.
 */
#include "mailsettings.h"

#include "common/inifile.h"
#include "common/textfile.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString kSection = u"comm"_s;

// The INI reader trims a value and takes off one pair of enclosing quotes, so a
// value that would lose either is written inside quotes: a password comes back
// exactly as typed.
QString iniText(const QString &value)
{
    // A value with matching quotes at both ends would lose them on reading, so it counts as
    // quoted: 'abc' is written as "'abc'". A lone quote character is too short to match.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
                        && value.back() == value.front();
    // A password " pw" differs from its trimmed form and is written as "" pw"", which the reader
    // trims and unquotes back to " pw"; "pw" is written as it stands.
    return value != value.trimmed() || quoted ? u'"' + value + u'"' : value;
}

} // namespace

int MailSettings::portNumber() const
{
    bool ok = false;
    const int number = port.trimmed().toInt(&ok);
    // " 587 " gives 587; "0", "70000", "" or "abc" all fall back to 25.
    return ok && number > 0 && number <= 65535 ? number : 25;
}

QString mailSettingsFile()
{
    return u"comm.ini"_s;
}

QString mailContentFile()
{
    return u"EMailContent.Lst"_s;
}

QString defaultMailContent()
{
    return u"工资条"_s;
}

MailSettings loadMailSettings(const ProgramFolder &folder)
{
    const IniFile ini(folder.path(mailSettingsFile()));
    const MailSettings defaults;
    MailSettings s;
    s.smtp = ini.value(kSection, u"smtp"_s, defaults.smtp);
    s.port = ini.value(kSection, u"port"_s, defaults.port);
    s.user = ini.value(kSection, u"user"_s);
    s.pass = ini.value(kSection, u"pass"_s);
    s.email = ini.value(kSection, u"email"_s);
    s.emailTitle = ini.value(kSection, u"emailtitle"_s);
    s.attachment = ini.value(kSection, u"ledAttachment"_s);
    // Any nonzero whole number turns the login on; text that is not a number reads as 0 and turns
    // it off.
    s.authentication = ini.value(kSection, u"pass1"_s).trimmed().toInt() != 0;
    s.caFile = ini.value(kSection, u"cafile"_s);
    s.allowPlainLogin = ini.value(kSection, u"allowplainlogin"_s).trimmed().toInt() != 0;
    // An absent or unknown key leaves the struct's default format, and likewise the PDF password
    // below.
    s.slipFormat = slipFormatFromKey(ini.value(kSection, u"slipformat"_s)).value_or(defaults.slipFormat);
    s.pdfPassword = slipPasswordFromKey(ini.value(kSection, u"pdfpassword"_s)).value_or(defaults.pdfPassword);
    bool ok = false;
    const double pause = ini.value(kSection, u"mailpause"_s).trimmed().toDouble(&ok);
    // "2.5" gives 2.5 seconds, "1000" is capped at 600, and "0", "-1" or non-numbers mean no
    // pause.
    s.mailPause = ok && pause > 0 ? std::min(pause, 600.0) : 0;
    return s;
}

bool saveMailSettings(const ProgramFolder &folder, const MailSettings &settings, QString *error)
{
    IniFile ini(folder.path(mailSettingsFile()));
    ini.setValue(kSection, u"smtp"_s, iniText(settings.smtp));
    ini.setValue(kSection, u"port"_s, iniText(settings.port));
    ini.setValue(kSection, u"user"_s, iniText(settings.user));
    ini.setValue(kSection, u"pass"_s, iniText(settings.pass));
    ini.setValue(kSection, u"email"_s, iniText(settings.email));
    ini.setValue(kSection, u"emailtitle"_s, iniText(settings.emailTitle));
    ini.setValue(kSection, u"ledAttachment"_s, iniText(settings.attachment));
    // Written as "1" or "0", which the loader's toInt() != 0 reads back as the same flag.
    ini.setValue(kSection, u"pass1"_s, settings.authentication ? u"1"_s : u"0"_s);
    ini.setValue(kSection, u"cafile"_s, iniText(settings.caFile));
    // Format and password keys are written without iniText, as the key functions produce them.
    ini.setValue(kSection, u"slipformat"_s, slipFormatKey(settings.slipFormat));
    ini.setValue(kSection, u"pdfpassword"_s, slipPasswordKey(settings.pdfPassword));
    // "allowplainlogin" and "mailpause" are the user's own lines; they are kept as they stand.
    return ini.save(FileAccess::OwnerOnly, error);
}

QString loadMailContent(const ProgramFolder &folder)
{
    const std::optional<QString> text = readTextFile(folder.path(mailContentFile()));
    // Only a file that cannot be read gives the default text; an existing empty file does not.
    if (!text)
        return defaultMailContent();
    // The returned text always separates lines with "\n".
    return splitLines(*text).join(u'\n');
}

bool saveMailContent(const ProgramFolder &folder, const QString &content, QString *error)
{
    return writeLines(folder.path(mailContentFile()), splitLines(content), FileAccess::Default, error);
}

bool saveMailPara(const ProgramFolder &folder, const MailSettings &settings, const QString &content, QString *error)
{
    QString settingsError;
    QString contentError;
    // Both saves run even when the first fails, so one bad file never keeps the other from being
    // written.
    const bool saved = saveMailSettings(folder, settings, &settingsError);
    const bool contentSaved = saveMailContent(folder, content, &contentError);
    if (error)
        *error = saved ? contentError : contentSaved ? settingsError : settingsError + u'\n' + contentError;
    // A failed mail text does not change the result; it shows only in "error".
    return saved;
}

} // namespace quor
