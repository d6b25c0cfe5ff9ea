#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

TEST(AtomicFile, ReplacesTheFileAndLeavesNoTemporaryFileBehind)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"stats.json"_s);
    put(path, "[1]");
    platform::writeFileAtomically(path, "[1,2]");
    EXPECT_EQ(contents(path), "[1,2]");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"stats.json"_s});
}

TEST(AtomicFile, FailureRaisesOurErrorAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    const QString blocked = folder.filePath(u"logo.png"_s);
    ASSERT_TRUE(QDir().mkpath(blocked));  // a folder where the file should go
    try {
        platform::writeFileAtomically(blocked, "png");
        FAIL() << "no error";
    } catch (const platform::AppError &error) {
        EXPECT_TRUE(error.message().startsWith(u"Δεν ήταν δυνατή η εγγραφή του αρχείου "_s));
        EXPECT_TRUE(error.message().contains(u"logo.png"_s));
    }
    EXPECT_THROW(platform::writeFileAtomically(folder.filePath(u"missing/x.txt"_s), "x"), platform::AppError);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(UnreadableFile, MovesTheFileAndItsCompanionsAsideUnderFreeNames)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(u"documents.db"_s);
    put(path, "garbage");
    put(path + u"-wal"_s, "wal");

    const std::optional<QString> first = platform::moveAside(path, {u"-wal"_s, u"-shm"_s});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->startsWith(path + u".unreadable-"_s));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + u"-wal"_s));
    EXPECT_EQ(contents(*first), "garbage");
    EXPECT_EQ(contents(*first + u"-wal"_s), "wal");

    put(path, "again");
    const std::optional<QString> second = platform::moveAside(path);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(contents(*first), "garbage");
    EXPECT_EQ(contents(*second), "again");

    EXPECT_EQ(platform::moveAside(folder.filePath(u"none"_s)), std::nullopt);
}
