#pragma once

// Lets this process grow no file beyond a size until destroyed, as a full disk
// would: a write past it fails (EFBIG) instead of raising SIGXFSZ.
#include <QDir>
#include <QFileInfo>
#include <QString>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = SIG_DFL;
};

// A disk with room for little more than the documents' files in the folder
// hold now.
inline FileSizeLimit nearlyFullDisk(const QString &folder)
{
    qint64 written = 0;
    for (const QString &file : QDir(folder).entryList({QStringLiteral("documents.db*")}))
        written = std::max(written, QFileInfo(folder + u'/' + file).size());
    return FileSizeLimit(rlim_t(written + 64 * 1024));
}

}  // namespace testsupport
