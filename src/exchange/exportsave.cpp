/*
 * Handles the save step of an export: proposing a folder and a file name, asking where to save,
 * refusing the database folder, running the caller's writer, and offering to open the result.
 * saveExport loops on the save chooser until the user cancels, until a place outside the database
 * folder is chosen and written, or until writing fails. All dialogs go through Messages.
 */
#include "exportsave.h"

#include "common/messages.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// Whether "file" lies in "folder" or below it, links resolved.
bool isInside(const QString &file, const QString &folder)
{
    // An empty database folder means nothing is refused.
    if (folder.isEmpty())
        return false;
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    // The file's parent folder is canonicalized rather than the file, because the file usually
    // does not exist yet and canonicalFilePath is empty for missing paths.
    const QFileInfo target(QFileInfo(file).absolutePath());
    const QString canonicalTarget = target.canonicalFilePath();
    // If either folder does not exist, the file is not counted as inside, and saving there is
    // allowed.
    if (canonicalFolder.isEmpty() || canonicalTarget.isEmpty())
        return false;
    // The added '/' keeps /data/db2 from counting as inside /data/db.
    return canonicalTarget == canonicalFolder || canonicalTarget.startsWith(canonicalFolder + u'/');
}

void offerToOpen(Messages &messages, const QString &file)
{
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    const int choice = messages.askChoice(u"已保存到：\n"_s + QDir::toNativeSeparators(file),
                                          {u"打开文件"_s, u"打开所在文件夹"_s, u"关闭"_s});
    // The choice index follows the button list: 0 opens the file, 1 opens its folder, and anything
    // else (close) does nothing more.
    if (choice == 0 && !messages.openExternal(file)) {
        messages.showMessage(u"没有能打开 ."_s + QFileInfo(file).suffix()
                                 + u" 文件的程序（例如 WPS 表格或 LibreOffice Calc）。\n文件已保存在："_s
                                 + QDir::toNativeSeparators(file),
                             MessageIcon::Warning);
    } else if (choice == 1 && !messages.openExternal(QFileInfo(file).absolutePath())) {
        messages.showMessage(u"无法打开文件夹："_s + folder, MessageIcon::Warning);
    }
}

} // namespace

QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

QString exportFileName(const QString &stem, const QString &month, const QString &extension)
{
    QString name = month.isEmpty() ? stem : stem + u'_' + month;
    // Characters Windows forbids in file names, and control characters, become '_'. The stem
    // "工资/明细" with month "202611" gives "工资_明细_202611.xlsx". The extension is appended afterwards
    // and is not cleaned.
    for (QChar &c : name) {
        if (QStringView(u"\\/:*?\"<>|").contains(c) || c.unicode() < 0x20)
            c = u'_';
    }
    return name + u'.' + extension;
}

std::optional<QString> saveExport(Messages &messages, const QString &folder, const QString &fileName,
                                  const QString &databaseFolder,
                                  const std::function<bool(const QString &file, QString *error)> &write)
{
    FileDialogOptions options;
    options.title = u"发送Excel：保存为"_s;
    options.filter = u"Excel 工作簿(*.xlsx)|*.xlsx|Excel 97-2003 工作簿(*.xls)|*.xls"_s;
    // The proposed name's extension picks the default suffix and which filter is listed first; any
    // extension other than .xls proposes .xlsx.
    options.defaultSuffix = QFileInfo(fileName).suffix().toLower() == "xls"_L1 ? u"xls"_s : u"xlsx"_s;
    if (options.defaultSuffix == "xls"_L1)
        options.filter = u"Excel 97-2003 工作簿(*.xls)|*.xls|Excel 工作簿(*.xlsx)|*.xlsx"_s;
    options.directory = folder;
    options.fileName = QDir(folder).filePath(fileName);
    for (;;) {
        std::optional<QString> file = messages.saveFileName(options);
        // A cancelled chooser or an empty name ends without writing anything.
        if (!file || file->isEmpty())
            return std::nullopt;
        const QString suffix = QFileInfo(*file).suffix().toLower();
        // Names without an Excel extension get .xlsx appended, so "report.csv" becomes
        // "report.csv.xlsx".
        if (suffix != "xlsx"_L1 && suffix != "xls"_L1)
            *file += u".xlsx"_s;
        if (isInside(*file, databaseFolder)) {
            messages.showMessage(u"不能保存在数据库文件夹中（那里的文件会进入每一次备份），请选择其他位置。"_s,
                                 MessageIcon::Warning);
            // After a refusal, the chooser reopens in the documents folder with the same file
            // name.
            options.directory = documentsFolder();
            options.fileName = QDir(options.directory).filePath(QFileInfo(*file).fileName());
            continue;
        }
        QString error;
        // A failed write ends the loop instead of asking again; the writer's error text is shown
        // under a generic heading.
        if (!write(*file, &error)) {
            messages.showMessage(u"存储数据发生错误！\n"_s + error, MessageIcon::Error);
            return std::nullopt;
        }
        offerToOpen(messages, *file);
        return file;
    }
}

} // namespace quor
