/*
 * Writes files so that a name holds either its earlier contents or the whole new ones. The bytes
 * go to a hidden temporary file in the target's folder, which is flushed, closed and checked; a
 * rename then replaces the target, and the folder is flushed last. SafeFile takes one file through
 * open(), then write() or temporaryPath(), then commit() or stage(). Any failure records a message
 * and removes the temporary file. SafeFileBatch stages many SafeFiles, flushes each file system
 * once with syncfs(), and renames the files in groups of up to 256 on a worker thread. One
 * process-wide pending fault lets tests make the next write, sync, close or rename fail.
 */
#include "safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace quor {

namespace {

// The one pending test failure: which step fails next and the errno it reports; kind None means no
// step is to fail.
struct Fault
{
    FileFault kind = FileFault::None;
    int errorNumber = 0;
};

// A function-local static, so one pending fault is shared by every SafeFile and SafeFileBatch in
// the process, the worker thread of settle() included.
Fault &pendingFault()
{
    static Fault fault;
    return fault;
}

// Whether the step is to fail now; sets errno as the system would.
bool faultAt(FileFault kind)
{
    Fault &fault = pendingFault();
    if (fault.kind != kind)
        return false;
    errno = fault.errorNumber;
    // Cleared on its first match, so an injected fault fails exactly one step and the next call
    // runs normally.
    fault = {};
    return true;
}

QByteArray systemName(const QString &path)
{
    return QFile::encodeName(path);
}

mode_t creationMode(FileAccess access)
{
    // OwnerOnly gives 0600 and Default gives 0666; open(2) narrows this by the umask, so 0666
    // under umask 022 becomes 0644.
    return access == FileAccess::OwnerOnly ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
}

// Flushes a folder's entries, so that a rename in it survives a power cut.
// Some file systems refuse it; the rename has happened either way.
void syncFolder(const QString &folder)
{
    // Any error from open or fsync is ignored here.
    const int fd = ::open(systemName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString systemErrorText(int errorNumber)
{
    // Common errors get a short text for the user; any other number falls back to the C library's
    // message, decoded from the local 8-bit encoding.
    switch (errorNumber) {
    case ENOSPC:
        return u"磁盘空间不足"_s;
    case EDQUOT:
        return u"超出磁盘配额"_s;
    case EACCES:
    case EPERM:
        return u"没有写入权限"_s;
    case EROFS:
        return u"磁盘只读，不能写入"_s;
    case ENOENT:
        return u"文件夹不存在"_s;
    case ENOTDIR:
        return u"路径中有同名的文件"_s;
    case EISDIR:
        return u"已有同名的文件夹"_s;
    case EIO:
        return u"磁盘读写错误"_s;
    case EFBIG:
        return u"文件过大"_s;
    case ENAMETOOLONG:
        return u"文件名过长"_s;
    default:
        return QString::fromLocal8Bit(std::strerror(errorNumber));
    }
}

SafeFile::SafeFile(const QString &path, FileAccess access)
    : m_path(QFileInfo(path).absoluteFilePath())
    , m_access(access)
{
}

SafeFile::~SafeFile()
{
    // A file neither committed nor staged loses its temporary file here, so an abandoned write
    // leaves nothing beside the target.
    if (!m_committed)
        cancel();
}

bool SafeFile::fail(int errorNumber)
{
    return fail(systemErrorText(errorNumber));
}

bool SafeFile::fail(const QString &reason)
{
    // Only the first reason is kept, so a later failure does not overwrite the message that names
    // the first cause.
    if (!m_failed)
        m_error = u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(m_path), reason);
    m_failed = true;
    cancel();
    return false;
}

bool SafeFile::open()
{
    // A second call while a temporary file exists makes no new one.
    if (m_fd >= 0 || !m_temporary.isEmpty())
        return !m_failed;
    const QFileInfo target(m_path);
    mode_t mode = creationMode(m_access);
    struct stat existing = {};
    const bool replacing = ::stat(systemName(m_path).constData(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        return fail(EISDIR);
    // Under Default a replaced file keeps all its mode bits (the & 07777), setuid and sticky
    // included; OwnerOnly always uses 0600, even over a wider file.
    if (replacing && m_access == FileAccess::Default)
        mode = existing.st_mode & 07777;

    // A hidden name in the target's folder, so that the rename stays on one file system.
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QString tag = QString::number(QRandomGenerator::global()->generate(), 16);
        // For the target "a/b.dat" and tag "1f3c" the name is "a/.b.dat.1f3c.tmp"; the tag is a
        // random 32-bit number in hex.
        const QString candidate = target.absolutePath() + u"/."_s + target.fileName() + u'.' + tag + u".tmp"_s;
        // O_EXCL turns a clash with an existing file into EEXIST, and the loop tries another tag,
        // up to 100 times.
        m_fd = ::open(systemName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0)
            m_temporary = candidate;
        else if (errno != EEXIST)
            return fail(errno);
    }
    if (m_fd < 0)
        return fail(EEXIST);
    // A replaced shared file keeps its permissions exactly, as the umask would narrow them.
    if (replacing && m_access == FileAccess::Default)
        ::fchmod(m_fd, mode);
    struct stat made = {};
    if (::fstat(m_fd, &made) != 0)
        return fail(errno);
    // The mode actually given, after the umask and fchmod, is kept so that commit() can restore it
    // on a file a library wrote by name.
    m_mode = made.st_mode & 07777;
    return true;
}

bool SafeFile::write(QByteArrayView bytes)
{
    if (m_failed)
        return false;
    // Without open(), or once the file was handed to a library by temporaryPath(), write() is
    // refused as EBADF.
    if (m_fd < 0 || m_byName)
        return fail(EBADF);
    const char *data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = faultAt(FileFault::Write) ? -1 : ::write(m_fd, data, size_t(left));
        if (n < 0) {
            // Interrupted by a signal before anything was written: the same call is retried.
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        // A write of zero bytes would loop forever, so it is taken as a full disk.
        if (n == 0)
            return fail(ENOSPC);
        data += n;
        left -= n;
        // Counted so that the file's size on disk can be checked against it at commit() or
        // stage().
        m_written += n;
    }
    return true;
}

QString SafeFile::temporaryPath()
{
    if (m_failed || m_temporary.isEmpty())
        return {};
    if (m_fd >= 0) {
        const int fd = m_fd;
        // Reset before close so that a failing close is not repeated by the cancel() inside
        // fail().
        m_fd = -1;
        if (::close(fd) != 0) {
            fail(errno);
            return {};
        }
    }
    // From here on commit() checks the file by reading it back, not by the count of bytes written.
    m_byName = true;
    return m_temporary;
}

bool SafeFile::finishDirect()
{
    const int fd = m_fd;
    // fsync comes before the rename so that the data is on the disk before the name points at it;
    // on failure m_fd is still set, so cancel() closes it.
    if (faultAt(FileFault::Sync) || ::fsync(fd) != 0)
        return fail(errno);
    m_fd = -1;
    // Network and some local file systems report a lost write only here.
    if (faultAt(FileFault::Close) || ::close(fd) != 0)
        return fail(errno);
    struct stat written = {};
    if (::stat(systemName(m_temporary).constData(), &written) != 0)
        return fail(errno);
    if (written.st_size != m_written)
        return fail(u"写入的数据不完整"_s);
    return true;
}

bool SafeFile::checkWrittenByName()
{
    // Reopened read-only; the fchmod and fsync below work through this descriptor.
    m_fd = ::open(systemName(m_temporary).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return fail(errno);
    struct stat written = {};
    if (::fstat(m_fd, &written) != 0)
        return fail(errno);
    if (written.st_size <= 0)
        return fail(u"文件是空的"_s);
    // Reading it to its end finds a file the library left short or unreadable.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        total += n;
    }
    // The bytes read must match the size stat reported; fewer means the file ended early.
    if (total != written.st_size)
        return fail(u"文件读回不完整"_s);
    // A library may have put a file of its own in place of the temporary one.
    if ((written.st_mode & 07777) != m_mode && ::fchmod(m_fd, m_mode) != 0)
        return fail(errno);
    if (faultAt(FileFault::Sync) || ::fsync(m_fd) != 0)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (faultAt(FileFault::Close) || ::close(fd) != 0)
        return fail(errno);
    return true;
}

bool SafeFile::commit()
{
    if (m_failed)
        return false;
    if (m_temporary.isEmpty())
        return fail(EBADF);
    // Both paths leave the file flushed and closed, with m_fd at -1.
    if (!(m_byName ? checkWrittenByName() : finishDirect()))
        return false;
    // rename replaces the target in one step, so a reader sees the old file or the whole new one.
    // It works only within one file system, hence the temporary file beside the target.
    if (faultAt(FileFault::Rename)
        || ::rename(systemName(m_temporary).constData(), systemName(m_path).constData()) != 0)
        return fail(errno);
    m_committed = true;
    // The temporary name is cleared so that neither the destructor nor cancel() unlinks the file
    // now under the target's name.
    m_temporary.clear();
    // A failed folder flush is ignored and does not undo the rename.
    syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

QString SafeFile::stage()
{
    // stage() needs a descriptor filled through write(). Without open(), or after temporaryPath(),
    // it fails as EBADF.
    if (!m_failed && (m_fd < 0 || m_byName))
        fail(EBADF);
    if (m_failed)
        return {};
    const int fd = m_fd;
    // The write-out runs while the next files are made; SafeFileBatch waits for it.
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    m_fd = -1;
    struct stat written = {};
    // Close and size are checked here as in finishDirect(), but without fsync.
    if (faultAt(FileFault::Close) || ::close(fd) != 0)
        fail(errno);
    else if (::stat(systemName(m_temporary).constData(), &written) != 0)
        fail(errno);
    else if (written.st_size != m_written)
        fail(u"写入的数据不完整"_s);
    if (m_failed)
        return {};
    m_committed = true; // the caller owns the temporary file now
    // The name is moved out so that the destructor's cancel() finds nothing to unlink.
    return std::exchange(m_temporary, QString());
}

void SafeFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.isEmpty()) {
        ::unlink(systemName(m_temporary).constData());
        m_temporary.clear();
    }
}

namespace {

// Staged files put under their names at a time.
constexpr qsizetype kStagedAtMost = 256;

bool syncFile(const QString &path)
{
    // Returns false with errno from the failing open or fsync; errno is saved across close so that
    // the caller reports the flush error.
    const int fd = ::open(systemName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = !faultAt(FileFault::Sync) && ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

} // namespace

SafeFileBatch::~SafeFileBatch()
{
    // Joined first, so the worker has finished before the temporary files still staged here are
    // removed.
    join();
    for (const Staged &file : std::as_const(m_staged))
        ::unlink(systemName(file.temporary).constData());
}

bool SafeFileBatch::add(const QString &path, QByteArrayView bytes, QString *error)
{
    // Each file gets its own SafeFile; stage() hands over the temporary file, so this SafeFile's
    // destructor leaves it in place.
    SafeFile file(path, m_access);
    QString temporary;
    if (file.open() && file.write(bytes))
        temporary = file.stage();
    if (temporary.isEmpty()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    m_staged.append({file.path(), temporary});
    // With 600 adds, the first 256 go to a worker; the next 256 go once that group is done;
    // commit() settles the last 88 itself.
    if (m_staged.size() >= kStagedAtMost) {
        // Only one group is in flight: its result is taken before a new future replaces it.
        join();
        QList<Staged> staged = std::exchange(m_staged, {});
        try {
            // The list is captured by copy, so the worker owns it; settle() is static and touches
            // no member.
            m_settling = std::async(std::launch::async, [staged] { return settle(staged); });
        } catch (const std::system_error &) { // no thread to spare: done here
            // std::async throws system_error when no thread can be started, and the group is then
            // settled on this thread.
            take(settle(staged));
        }
    }
    return true;
}

void SafeFileBatch::take(const Settled &settled)
{
    for (const QString &folder : settled.folders) {
        if (!m_folders.contains(folder))
            m_folders.append(folder);
    }
    m_failures.append(settled.failures);
}

void SafeFileBatch::join()
{
    // valid() is false before the first group and after get(), so a second join() does nothing.
    if (m_settling.valid())
        take(m_settling.get());
}

SafeFileBatch::Settled SafeFileBatch::settle(const QList<Staged> &staged)
{
    Settled settled;
    if (staged.isEmpty())
        return settled;
    // One flush of each file system holding the files writes them all out;
    // fsync() per file would wait for the disk once per file. syncfs() does
    // not say which file it could not write: then each file is flushed alone.
    QList<dev_t> devices;
    bool flushed = true;
    for (const Staged &file : staged) {
        struct stat info = {};
        // A file that cannot be stat'ed abandons the per-device flush, and each file is then
        // flushed on its own below.
        if (::stat(systemName(file.temporary).constData(), &info) != 0) {
            flushed = false;
            break;
        }
        // Files on one device share one syncfs(), so 256 files on one disk cost one flush.
        if (devices.contains(info.st_dev))
            continue;
        devices.append(info.st_dev);
        const int fd = ::open(systemName(file.temporary).constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && !faultAt(FileFault::Sync) && ::syncfs(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!synced) {
            flushed = false;
            break;
        }
    }
    // A failed file's temporary is removed, and the earlier file under its name stays as it was.
    const auto failed = [&settled](const Staged &file, const QString &reason) {
        ::unlink(systemName(file.temporary).constData());
        settled.failures.append({file.path, u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(file.path), reason)});
    };
    for (const Staged &file : staged) {
        // When syncfs() covered every device, the file is already on the disk; otherwise it is
        // flushed alone before its rename.
        if (!flushed && !syncFile(file.temporary)) {
            failed(file, systemErrorText(errno));
            continue;
        }
        if (faultAt(FileFault::Rename)
            || ::rename(systemName(file.temporary).constData(), systemName(file.path).constData()) != 0) {
            failed(file, systemErrorText(errno));
            continue;
        }
        const QString folder = QFileInfo(file.path).absolutePath();
        if (!settled.folders.contains(folder))
            settled.folders.append(folder);
    }
    return settled;
}

QList<SafeFileBatch::Failure> SafeFileBatch::commit()
{
    // Waits for the group in flight and settles the rest here, so every added file is renamed or
    // reported before any folder is flushed.
    join();
    take(settle(std::exchange(m_staged, {})));
    for (const QString &folder : std::as_const(m_folders))
        syncFolder(folder);
    m_folders.clear();
    // Failures are handed out and cleared, so a later commit() reports only files added after this
    // one.
    return std::exchange(m_failures, {});
}

bool writeFileSafely(const QString &path, QByteArrayView bytes, FileAccess access, QString *error)
{
    SafeFile file(path, access);
    // A failed step has already removed the temporary file, and the error names the target.
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool makeFolder(const QString &path, FileAccess access, QString *error)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    QString at = folder;
    // Walks up to the nearest existing folder, collecting the missing ones outermost first: for
    // /a/b/c with only /a present, it collects /a/b and then /a/b/c.
    while (!QFileInfo(at).isDir()) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).absolutePath();
        // At the root absolutePath() returns the same path, so the walk stops there.
        if (parent == at)
            break;
        at = parent;
    }
    const mode_t mode = access == FileAccess::OwnerOnly ? S_IRWXU : S_IRWXU | S_IRWXG | S_IRWXO;
    for (const QString &one : std::as_const(missing)) {
        // EEXIST on a path that is now a folder counts as success, as when another process made it
        // meanwhile.
        if (::mkdir(systemName(one).constData(), mode) != 0 && !(errno == EEXIST && QFileInfo(one).isDir())) {
            if (error)
                *error = u"不能建立文件夹 %1：%2"_s.arg(QDir::toNativeSeparators(one), systemErrorText(errno));
            return false;
        }
    }
    return true;
}

void injectFileFault(FileFault fault, int errorNumber)
{
    // Replaces any pending fault; FileFault::None clears it.
    pendingFault() = {fault, errorNumber};
}

} // namespace quor
