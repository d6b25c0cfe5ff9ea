/*
 * Checks on real files in temporary folders that writing and setting aside never cost the user
 * data. A write either replaces the whole file or raises an error and leaves what was there. An
 * unreadable file is moved to a new name together with its companions, and a later move of the
 * same path does not overwrite the earlier one.
 */
#include "platform/atomic_file.h"
#include "platform/errors.h"
#include "platform/unreadable_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A file that cannot be opened gives a marker text, so that it is not mistaken for an empty file
// in a comparison.
QByteArray readBack(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A failed ASSERT leaves this helper but not the test that called it.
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
    const QString path = folder.filePath(QStringLiteral("stats.json"));
    put(path, "[1]");
    platform::writeFileAtomically(path, "[1,2]");
    EXPECT_EQ(readBack(path), "[1,2]");
    // Hidden files are listed too, since a leftover temporary file could have a name that begins
    // with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("stats.json")});
}

TEST(AtomicFile, FailureRaisesOurErrorAndKeepsTheOldFile)
{
    QTemporaryDir folder;
    const QString blocked = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(QDir().mkpath(blocked));  // a folder where the file should go
    try {
        platform::writeFileAtomically(blocked, "png");
        FAIL() << "no error";
    } catch (const platform::AppError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Δεν ήταν δυνατή η εγγραφή του αρχείου ")));
        EXPECT_TRUE(error.message().contains(QStringLiteral("logo.png")));
    }
    // The parent folder does not exist, and the write raises an error instead of creating it.
    EXPECT_THROW(platform::writeFileAtomically(folder.filePath(QStringLiteral("missing/x.txt")), "x"),
                 platform::AppError);
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST(UnreadableFile, MovesTheFileAndItsCompanionsAsideUnderFreeNames)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("documents.db"));
    put(path, "garbage");
    put(path + QStringLiteral("-wal"), "wal");

    // No "-shm" file was made: a companion that is absent does not stop the move.
    const std::optional<QString> first = platform::moveAside(path, {QStringLiteral("-wal"), QStringLiteral("-shm")});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->startsWith(path + QStringLiteral(".unreadable-")));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
    EXPECT_EQ(readBack(*first), "garbage");
    // The companion's suffix follows the new name, so the set still belongs together.
    EXPECT_EQ(readBack(*first + QStringLiteral("-wal")), "wal");

    put(path, "again");
    const std::optional<QString> second = platform::moveAside(path);
    ASSERT_TRUE(second);
    EXPECT_NE(*second, *first);
    EXPECT_EQ(readBack(*first), "garbage");
    EXPECT_EQ(readBack(*second), "again");

    // With no file at the path there is nothing to move, which is an empty result and not an
    // error.
    EXPECT_EQ(platform::moveAside(folder.filePath(QStringLiteral("none"))), std::nullopt);
}
