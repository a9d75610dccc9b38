#pragma once

#include "common/programfolder.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quor {

class TDM;

// The job-title dictionary ZW.Txt of the program folder, one title a line; the
// record editor offers its lines.

inline constexpr char16_t jobTitlesSaveFailed[] =
    u"存储数据发生错误，确认当前系统操作员有对本软件安装路径下的写入权限！";

// The dictionary as text for the dialog's field; empty when there is no file.
QString loadJobTitles(const ProgramFolder &folder);
// The dictionary's lines as the record editor offers them, blank lines left
// out; no value when there is no file or it cannot be read.
std::optional<QStringList> readJobTitles(const ProgramFolder &folder);

// "自动获取": every distinct job title of the wage records of all months, in
// pinyin order, blank titles (the " " stored for an empty one) left out. No
// value when the records cannot be read.
std::optional<QStringList> collectJobTitles(const TDM &dm);

// "保存(&S)": writes the field's lines to ZW.Txt, replacing the file as a
// whole. False when it cannot be written (the old file then stays).
bool saveJobTitles(const ProgramFolder &folder, const QString &text, QString *error = nullptr);

} // namespace quor
