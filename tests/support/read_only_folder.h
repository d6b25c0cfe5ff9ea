#pragma once

// Makes a folder and the files in it refuse writes to this process, as a folder
// with read-only permissions does, until destroyed. Root passes permission bits,
// so for root the file system's immutable flag does the refusing.
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &folder)
    {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        for (const QString &file : files)
            m_paths.append(QDir(folder).filePath(file));
        m_paths.append(folder);  // last, so that its files can still be changed before
        for (const QString &path : std::as_const(m_paths)) {
            QFile::setPermissions(
                path, QFile::permissions(path)
                          & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
            if (geteuid() == 0)
                setImmutable(path, true);
        }
    }
    ~ReadOnlyFolder()
    {
        for (auto it = m_paths.crbegin(); it != m_paths.crend(); ++it) {
            if (geteuid() == 0)
                setImmutable(*it, false);
            QFile::setPermissions(*it, QFile::permissions(*it) | QFile::WriteOwner | QFile::WriteUser);
        }
    }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Whether the folder really refuses a new file (a file system without the
    // immutable flag may not).
    bool holds() const
    {
        QFile probe(m_paths.last() + QStringLiteral("/probe"));
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    static void setImmutable(const QString &path, bool on)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return;
        int flags = 0;
        if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        ::close(fd);
    }

    QStringList m_paths;
};

}  // namespace testsupport
