#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <future>

namespace quor {

// Who may read a file or folder the program makes. Never wider than the umask.
enum class FileAccess {
    Default,   // everyone the umask lets; a replaced file keeps its permissions
    OwnerOnly, // wage data and passwords: the owner alone, from the first byte on
};

// The reason of a failed system call in words for the user ("磁盘空间不足").
QString systemErrorText(int errorNumber);

// Writes a file as a whole. The bytes go to a temporary file beside the target;
// every write, the flush to the disk and the close are checked, and only then
// does a rename put the file under its name. On any failure the temporary file
// is removed and an earlier file of that name stays as it was.
//
// Qt's QSaveFile is not used: it can publish a file whose buffered write failed.
//
// A library that writes by file name (libxlsxwriter, libzip) writes to
// temporaryPath(); commit() then checks the file it left: not empty and
// readable to its end.
class SafeFile
{
public:
    explicit SafeFile(const QString &path, FileAccess access);
    ~SafeFile(); // removes the temporary file unless committed
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Creates the temporary file, empty, with the file's permissions.
    bool open();
    bool write(QByteArrayView bytes);

    // The temporary file for a library to write by name; open() first. From
    // here on write() is not used.
    QString temporaryPath();

    bool commit();
    // Finishes the temporary file without flushing it to the disk or renaming
    // it, and starts its write-out: SafeFileBatch flushes many at once. Its
    // path, which the caller then owns; empty on failure.
    QString stage();
    // Removes the temporary file; the target is not touched.
    void cancel();

    QString path() const { return m_path; }
    // "无法写入文件 X：磁盘空间不足"; empty while nothing failed.
    QString errorString() const { return m_error; }

private:
    bool fail(int errorNumber);
    bool fail(const QString &reason);
    bool finishDirect();
    bool checkWrittenByName();

    QString m_path;
    QString m_temporary;
    FileAccess m_access;
    int m_fd = -1;
    unsigned m_mode = 0;   // the temporary's permissions when it was made
    qint64 m_written = 0;
    bool m_byName = false; // handed to a library
    bool m_failed = false;
    bool m_committed = false;
    QString m_error;
};

// Many files written in a row and made durable together, at the cost of one
// flush instead of two per file: each goes to a temporary file beside its
// target, then one flush of the file system puts all of them on the disk, each
// is renamed under its name, and each folder is flushed once at the end. A
// crash leaves under a name the earlier file or the whole new one, never part
// of one. The files of a long run are put under their names a few hundred at
// a time, so that a crash leaves few temporary files behind, on a thread of
// their own while the next ones are written; commit() waits for all of them.
class SafeFileBatch
{
public:
    explicit SafeFileBatch(FileAccess access) : m_access(access) {}
    ~SafeFileBatch(); // removes the temporary files not yet renamed
    SafeFileBatch(const SafeFileBatch &) = delete;
    SafeFileBatch &operator=(const SafeFileBatch &) = delete;

    // Writes a file's bytes to its temporary file; false with "error" (naming
    // the file) when they could not be written.
    bool add(const QString &path, QByteArrayView bytes, QString *error = nullptr);

    struct Failure
    {
        QString path;
        QString error; // "无法写入文件 X：磁盘空间不足"
    };
    // Puts every file added under its name and flushes the folders; the files
    // that could not be put there (their earlier files are kept).
    QList<Failure> commit();

private:
    struct Staged
    {
        QString path;
        QString temporary;
    };
    struct Settled
    {
        QStringList folders;
        QList<Failure> failures;
    };
    static Settled settle(const QList<Staged> &staged); // flushes and renames the files
    void take(const Settled &settled);
    void join(); // waits for the files being put under their names meanwhile

    FileAccess m_access;
    QList<Staged> m_staged;
    QStringList m_folders; // to flush at the end
    QList<Failure> m_failures;
    // Renaming over the earlier files waits on the file system's journal: it
    // runs while the caller makes the next files.
    std::future<Settled> m_settling;
};

// One call for bytes at hand. The error names the file.
bool writeFileSafely(const QString &path, QByteArrayView bytes, FileAccess access, QString *error = nullptr);

// Makes a folder and its missing parents; those it makes get the access
// (OwnerOnly: the owner alone may enter them). An existing folder is left as it is.
bool makeFolder(const QString &path, FileAccess access, QString *error = nullptr);

// For tests: the next SafeFile step of that kind fails with the error number,
// as a full disk or a failing device would make it.
enum class FileFault { None, Write, Sync, Close, Rename };
void injectFileFault(FileFault fault, int errorNumber);

} // namespace quor
