#pragma once

#include "common/programfolder.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quor {

// Window skins: Qt style sheets in RPT. "Skin" + n + ".skn" (n = 1..5) are the
// skins offered; the chosen one is copied over RPT/Skin.Skn, which start-up loads.

inline constexpr char16_t skinRestartHint[] = u"部分色彩重新启动本软件后生效！";
inline constexpr char16_t skinCopyFailed[] = u"复制文件发生错误！";

// The names of the menu "界面风格"; entry i selects skin number i + 1.
QStringList skinNames();

// Copies skin "number" over RPT/Skin.Skn (created or replaced as a whole).
// False for a number out of range, a missing skin or a write failure (named in "error").
bool chooseSkin(const ProgramFolder &folder, int number, QString *error = nullptr);

class Messages;

// The menu command: copies skin "number" over the active one, hands its text to
// "apply" so that it shows at once, then says "部分色彩重新启动本软件后生效！";
// any failure shows "复制文件发生错误！" instead. True when the skin was chosen.
bool runSkinChoice(const ProgramFolder &folder, int number, Messages &messages,
                   const std::function<void(const QString &sheet)> &apply);

// The active style sheet RPT/Skin.Skn; no value when there is none or it cannot be read.
std::optional<QString> activeSkin(const ProgramFolder &folder);

} // namespace quor
