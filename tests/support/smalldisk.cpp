/*
 * Mounts a size-limited tmpfs over a temporary folder so tests can really run out of disk space,
 * and fills it on request.
 */
#include "smalldisk.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/statvfs.h>

SmallDisk::SmallDisk(qint64 bytes)
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0755";
    // Mounting needs root. On failure, the system's error text becomes why() and the folder stays
    // an ordinary temporary one.
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_why = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallDisk::~SmallDisk()
{
    // A lazy detach lets the unmount go through even while files on it are still open; the
    // QTemporaryDir member removes the folder afterwards.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

qint64 SmallDisk::freeBytes() const
{
    struct statvfs info = {};
    if (::statvfs(QFile::encodeName(m_dir.path()).constData(), &info) != 0)
        return -1;
    return qint64(info.f_bavail) * qint64(info.f_frsize);
}

bool SmallDisk::fillLeaving(qint64 bytes)
{
    // With 200,000 bytes free and 4,096 to be left, a 195,904-byte filler is written. Asking to
    // leave more than is free fails.
    const qint64 fill = freeBytes() - bytes;
    if (!m_mounted || fill < 0)
        return false;
    QFile filler(m_dir.filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray block(int(fill), '\0');
    return filler.write(block) == block.size() && filler.flush();
}
