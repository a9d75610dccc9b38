#pragma once

#include <QString>
#include <QStringList>

namespace quor {

class Messages;
class TDM;
struct ProgramState;

namespace passwordtext {
inline constexpr char16_t mismatch[] = u"新密码与确认输入的新密码不一致！";
inline constexpr char16_t unreadable[] = u"读取数据文件发生错误！";
inline constexpr char16_t wrongOld[] = u"要修改密码，必须输入正确的原密码！";
inline constexpr char16_t changed[] = u"修改密码成功！";
inline constexpr char16_t storeFailed[] = u"存储数据发生错误！";
} // namespace passwordtext

// The read-only text of the box "提示" of TfrmPassSet.
inline QStringList passSetHintLines()
{
    return {QStringLiteral("如果密码修改为初始密码为空（或746），则表示"), QStringLiteral("登陆不需要输入密码！否则，表示登陆（清除数据"),
            QStringLiteral("以及还原数据）需要输入密码。")};
}

// What the password setting dialog does after "确认(&E)".
enum class PassCheck {
    Mismatch,   // empty the new password and its confirmation
    Unreadable, // the parameter row could not be read; stay
    WrongOld,   // empty the old password field and give it the focus
    Stored,     // close
    StoreFailed // close as well: the old password stays in force
};

// Whether the dialog closes after this result.
inline bool closesDialog(PassCheck result)
{
    return result == PassCheck::Stored || result == PassCheck::StoreFailed;
}

// The save step of TfrmPassSet: the new password and its confirmation must
// agree, the old one must equal the stored LogPass exactly (NULL counts as
// empty, so before the first change it is "746"). Stores the new password as
// typed (empty and "746" remove the password) and puts it into the program
// state. Shows its message through "messages".
PassCheck CheckPass(TDM &dm, ProgramState &state, Messages &messages, const QString &oldPassword,
                    const QString &newPassword, const QString &confirmation);

} // namespace quor
