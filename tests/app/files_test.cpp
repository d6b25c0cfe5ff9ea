/*
 * Checks the asynchronous file functions on real temporary folders: write, read and list are
 * started as tasks and run to their end by runTask. An absent optional stands for no file, both as
 * what to write and as what was read, and is distinct from an empty file. Tasks take effect in the
 * order they were started, not the order they are awaited.
 */
#include "app/files.h"
#include "platform/errors.h"

#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using testsupport::runTask;

namespace {

QStringList names(const QList<app::FileEntry> &entries)
{
    QStringList result;
    for (const app::FileEntry &entry : entries)
        result.append(entry.name);
    // Sorted so that the tests do not depend on the order in which a listing returns its entries.
    std::sort(result.begin(), result.end());
    return result;
}

}  // namespace

TEST(Files, WriteCreatesMissingFoldersAndReadGivesTheBytesBack)
{
    QTemporaryDir root;
    const QString path = root.filePath(u"a/b/c/σάρωση.jpg"_s);
    // The length is given because the first byte is zero: taken as a C string, the array would be
    // empty.
    runTask(app::write(path, QByteArray("\x00\xff jpeg", 7)));
    EXPECT_EQ(runTask(app::read(path)), QByteArray("\x00\xff jpeg", 7));
    // Empty bytes are content: they leave a file of size zero, where nullopt would delete it.
    runTask(app::write(path, QByteArray()));
    EXPECT_EQ(runTask(app::read(path)), QByteArray());
}

TEST(Files, WritingNoneDeletesAndMissingFilesReadAsNone)
{
    QTemporaryDir root;
    const QString path = root.filePath(u"logo.png"_s);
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
    const QString path = root.filePath(u"stats.json"_s);
    std::vector<QCoro::Task<>> writes;
    // All twenty writes are started before one is awaited, so they overlap if nothing orders them.
    // The last one writes "19" 50000 times.
    for (int i = 0; i < 20; ++i)
        writes.push_back(app::write(path, QByteArray::number(i).repeated(50000)));
    const std::optional<QByteArray> seen = runTask(app::read(path));
    for (auto &write : writes)
        runTask(std::move(write));
    EXPECT_EQ(seen, QByteArray("19").repeated(50000));
    // Hidden files are included so that a temporary file left behind by a write would show up.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"stats.json"_s});
}

TEST(Files, FailuresOfTheFileSystemRaiseOurError)
{
    QTemporaryDir root;
    // A plain file stands where the write needs a folder, so creating the parent fails.
    QFile blocker(root.filePath(u"scans"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    EXPECT_THROW(runTask(app::write(root.filePath(u"scans/x.jpg"_s), QByteArray("x"))), platform::AppError);
    // Here it is the other way round: a folder occupies the name of the file to write.
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"stats.json"_s)));
    EXPECT_THROW(runTask(app::write(root.filePath(u"stats.json"_s), QByteArray("[]"))), platform::AppError);
}

TEST(Files, ListGivesThePlainFilesDirectlyInside)
{
    QTemporaryDir root;
    const QString folder = root.filePath(u"scans"_s);
    runTask(app::write(folder + u"/1.jpg"_s, QByteArray("a")));
    runTask(app::write(folder + u"/.2.voice"_s, QByteArray("b")));
    runTask(app::write(folder + u"/sub/3.pdf"_s, QByteArray("c")));
    // The link points to a plain file in the same folder, yet it must not be listed.
    ASSERT_TRUE(QFile::link(folder + u"/1.jpg"_s, folder + u"/link.jpg"_s));

    const QList<app::FileEntry> entries = runTask(app::list(folder));
    EXPECT_EQ(names(entries), (QStringList{u".2.voice"_s, u"1.jpg"_s}));
    for (const app::FileEntry &entry : entries)
        EXPECT_LE(qAbs(entry.modified.secsTo(QDateTime::currentDateTime())), 60);
    // A folder that does not exist lists as empty and raises no error.
    EXPECT_TRUE(runTask(app::list(root.filePath(u"missing"_s))).isEmpty());
}
