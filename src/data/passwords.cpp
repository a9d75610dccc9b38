/*
 * Changes the login password stored in TPara. The check first requires the new password and its
 * confirmation to match. It then reads LogPass and compares it with the old password given. Only
 * after both checks pass does it write the new value, mirror it into ProgramState and close the
 * cached parameter row.
 */
#include "passwords.h"

#include "datamodule.h"
#include "programstate.h"

#include "common/messages.h"

using namespace Qt::Literals::StringLiterals;

namespace quor {

PassCheck CheckPass(TDM &dm, ProgramState &state, Messages &messages, const QString &oldPassword,
                    const QString &newPassword, const QString &confirmation)
{
    if (newPassword != confirmation) {
        messages.showMessage(QString::fromUtf16(passwordtext::mismatch), MessageIcon::Warning);
        return PassCheck::Mismatch;
    }

    QSqlQuery query(dm.ADOLocal());
    // A closed module, a failed query and an empty table all produce the same unreadable result.
    if (!dm.isOpen() || !runQuery(query, u"select LogPass from TPara limit 1"_s) || !query.next()) {
        messages.showMessage(QString::fromUtf16(passwordtext::unreadable), MessageIcon::Error);
        return PassCheck::Unreadable;
    }
    // A NULL LogPass compares as an empty string.
    const QString stored = query.value(0).isNull() ? QString() : query.value(0).toString();
    // Releases the read query before the UPDATE on the same connection.
    query.finish();
    if (stored != oldPassword) {
        messages.showMessage(QString::fromUtf16(passwordtext::wrongOld), MessageIcon::Warning);
        return PassCheck::WrongOld;
    }

    const WriteResult written = dm.ExecSQL(u"Update TPara Set LogPass=?"_s, {newPassword});
    // Zero affected rows counts as a failure even though the statement succeeded.
    if (!written || written.rowsAffected < 1) {
        messages.showMessage(written ? QString::fromUtf16(passwordtext::storeFailed) : written.failureText(),
                             MessageIcon::Error);
        return PassCheck::StoreFailed;
    }
    state.logPass = newPassword;
    // The cached parameter row still holds the old password; a later reload must not bring it back.
    dm.dsPara.close();
    messages.showMessage(QString::fromUtf16(passwordtext::changed));
    return PassCheck::Stored;
}

} // namespace quor
