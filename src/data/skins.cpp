/*
 * Copies a numbered skin file over RPT\Skin.Skn and reads it back as the active style sheet.
 * runSkinChoice chains chooseSkin and activeSkin, applies the text and reports the outcome.
 */
#include "skins.h"

#include "common/messages.h"
#include "common/textfile.h"

#include <QFile>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

const QString activeName = u"RPT\\Skin.Skn"_s;

} // namespace

QStringList skinNames()
{
    return {u"沙漠"_s, u"夜色"_s, u"蓝天"_s, u"绿草"_s, u"柔和旧苹果界面"_s};
}

bool chooseSkin(const ProgramFolder &folder, int number, QString *error)
{
    // Five names allow numbers 1 to 5; for example, 3 copies "RPT\Skin3.skn".
    if (number < 1 || number > skinNames().size())
        return false;
    const QString source = u"RPT\\Skin"_s + QString::number(number) + u".skn"_s;
    if (!folder.exists(source))
        return false;
    QFile in(folder.path(source));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    // A read error after opening refuses the copy, so no partial file is written.
    if (in.error() != QFile::NoError)
        return false;
    return writeFileSafely(folder.path(activeName), bytes, FileAccess::Default, error);
}

bool runSkinChoice(const ProgramFolder &folder, int number, Messages &messages,
                   const std::function<void(const QString &sheet)> &apply)
{
    QString error;
    // The sheet is read back from the active file, so the text applied now is the same text
    // start-up loads.
    const std::optional<QString> sheet = chooseSkin(folder, number, &error) ? activeSkin(folder) : std::nullopt;
    if (!sheet) {
        const QString copyFailed = QString::fromUtf16(skinCopyFailed);
        messages.showMessage(error.isEmpty() ? copyFailed : copyFailed + u'\n' + error, MessageIcon::Error);
        return false;
    }
    if (apply)
        apply(*sheet);
    messages.showMessage(QString::fromUtf16(skinRestartHint));
    return true;
}

std::optional<QString> activeSkin(const ProgramFolder &folder)
{
    if (!folder.exists(activeName))
        return std::nullopt;
    return readTextFile(folder.path(activeName));
}

} // namespace quor
