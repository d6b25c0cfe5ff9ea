/*
 * Checks reading, writing, deleting and listing of files against a real temporary folder. The
 * operations are coroutines, and runTask drives each to its result, so most tests run them one
 * after another. The ordering test instead starts many writes before it waits for any, to show
 * that operations on one path queue up. Each test has its own QTemporaryDir, which removes its
 * contents at the end.
 */
#include "app/storage/files.h"
#include "platform/errors.h"

#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using testsupport::runTask;

namespace {

// Sorting makes the comparison independent of the order in which the folder is listed.
QStringList names(const QList<app::FileEntry> &entries)
{
    QStringList result;
    for (const app::FileEntry &entry : entries)
        result.append(entry.name);
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace

TEST(Files, WriteCreatesMissingFoldersAndReadGivesTheBytesBack)
{
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("a/b/c/σάρωση.jpg"));
    // The length is given because the content starts with a zero byte, where a constructor without
    // it would stop. The 7 bytes are 0x00, 0xff, a space and "jpeg".
    runTask(app::write(path, QByteArray("\x00\xff jpeg", 7)));
    EXPECT_EQ(runTask(app::read(path)), QByteArray("\x00\xff jpeg", 7));
    // Empty content is still a file: it reads back as an empty array, not as none, which is what a
    // deleted file gives.
    runTask(app::write(path, QByteArray()));
    EXPECT_EQ(runTask(app::read(path)), QByteArray());
}

TEST(Files, WritingNoneDeletesAndMissingFilesReadAsNone)
{
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("logo.png"));
    runTask(app::write(path, std::nullopt));  // nothing there: nothing happens
    EXPECT_FALSE(QFile::exists(path));
    runTask(app::write(path, QByteArray("png")));
    runTask(app::write(path, std::nullopt));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(runTask(app::read(path)), std::nullopt);
    EXPECT_EQ(runTask(app::read(root.path())), std::nullopt) << "a folder is no file";
}

TEST(Files, WritesLandInTheOrderStartedAndReadsSeeThem)
{
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("stats.json"));
    std::vector<QCoro::Task<>> writes;
    for (int i = 0; i < 20; ++i)
        writes.push_back(app::write(path, QByteArray::number(i).repeated(50000)));
    // The read starts while no write has been awaited yet, so it must itself wait for the writes
    // queued before it. It sees the last one, i = 19, whose content is "19" repeated 50000 times.
    const std::optional<QByteArray> seen = runTask(app::read(path));
    for (auto &write : writes)
        runTask(std::move(write));
    EXPECT_EQ(seen, QByteArray("19").repeated(50000));
    // Hidden files are included so that a temporary file left behind by a write would show up
    // here.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("stats.json")});
}

TEST(Files, FailuresOfTheFileSystemRaiseOurError)
{
    QTemporaryDir root;
    // A plain file named "scans" stands where the write needs a folder, so the folder cannot be
    // created.
    QFile blocker(root.filePath(QStringLiteral("scans")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_THROW(runTask(app::write(root.filePath(QStringLiteral("scans/x.jpg")), QByteArray("x"))),
                 platform::AppError);
    // Here the target path itself is a folder, so the file cannot be put in its place.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("stats.json"))));
    EXPECT_THROW(runTask(app::write(root.filePath(QStringLiteral("stats.json")), QByteArray("[]"))),
                 platform::AppError);
}

TEST(Files, ListGivesThePlainFilesDirectlyInside)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("scans"));
    runTask(app::write(folder + QStringLiteral("/1.jpg"), QByteArray("a")));
    runTask(app::write(folder + QStringLiteral("/.2.voice"), QByteArray("b")));
    runTask(app::write(folder + QStringLiteral("/sub/3.pdf"), QByteArray("c")));
    // The link points to a file that is listed, yet must not appear as an entry of its own. Hidden
    // files do appear, while the contents of subfolders do not.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/1.jpg"), folder + QStringLiteral("/link.jpg")));

    const QList<app::FileEntry> entries = runTask(app::list(folder));
    EXPECT_EQ(names(entries), (QStringList{QStringLiteral(".2.voice"), QStringLiteral("1.jpg")}));
    for (const app::FileEntry &entry : entries)
        EXPECT_LE(qAbs(entry.modified.secsTo(QDateTime::currentDateTime())), 60);
    // A missing folder lists as empty and raises no error.
    EXPECT_TRUE(runTask(app::list(root.filePath(QStringLiteral("missing")))).isEmpty());
}
