#pragma once

#include <QString>
#include <QTemporaryDir>

// A tmpfs of a few hundred kilobytes, mounted for one test: a disk that fills
// up for real. Mounting needs root; where it is refused, isMounted() is false,
// why() says why and the test skips (QSKIP_UNLESS_SMALL_DISK).
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = 300 * 1024);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills the disk with a file of its own until "bytes" are left free.
    bool fillLeaving(qint64 bytes);
    qint64 freeBytes() const;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

#define QSKIP_UNLESS_SMALL_DISK(disk)                                                                                  \
    do {                                                                                                               \
        if (!(disk).isMounted())                                                                                       \
            QSKIP(qPrintable(u"no small disk to fill: "_s + (disk).why()));                                            \
    } while (false)
