/*
 * Writes files through writeUnderFreeName into temporary folders and checks which name each one
 * got and that its bytes are intact. The names tried are taken, hostile, linked, left with a
 * companion, or wanted by several threads at once. The returned path is compared with the expected
 * one, and the folder is then read back to show that nothing was replaced or left over.
 */
#include "platform/free_file_name.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A file that cannot be opened reads as empty, so a missing file fails any comparison with bytes
// that are not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList namesIn(const QString &folder)
{
    // Directories are left out and hidden files included, so a stray temporary file would be
    // counted.
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}

TEST(FreeFileName, ATakenNameGetsTheNextNumberBeforeItsLastDotOrAtItsEnd)
{
    QTemporaryDir root;
    // None of the three levels exists yet; the first write has to create them all.
    const QString folder = root.filePath(QStringLiteral("a/b/Παραγγελίες"));
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("order.xlsx"),
         {QStringLiteral("order.xlsx"), QStringLiteral("order (2).xlsx"), QStringLiteral("order (3).xlsx")}},
        {QStringLiteral("backup.tar.gz"), {QStringLiteral("backup.tar.gz"), QStringLiteral("backup.tar (2).gz")}},
        {QStringLiteral("README"), {QStringLiteral("README"), QStringLiteral("README (2)")}},
    };
    for (const auto &[name, expected] : cases) {
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The bytes differ at every attempt, "order.xlsx0" and then "order.xlsx1", so an
            // overwritten file would show.
            const QByteArray bytes = name.toUtf8() + QByteArray::number(i);
            const QString path = platform::writeUnderFreeName(folder, name, bytes);
            EXPECT_EQ(path, QDir(folder).filePath(expected[i]));
            EXPECT_EQ(contents(path), bytes) << "an earlier file was replaced";
        }
    }
    EXPECT_EQ(contents(QDir(folder).filePath(QStringLiteral("order.xlsx"))), "order.xlsx0");
}

TEST(FreeFileName, NamesFromOutsideStayInsideTheFolder)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("exports"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("../escape.xlsx"), QStringLiteral(".._escape.xlsx")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
        {QStringLiteral("a\\b:c?.xlsx"), QStringLiteral("a_b_c_.xlsx")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral("CON.xlsx"), QStringLiteral("_CON.xlsx")},
        {QStringLiteral("Πελάτης. "), QStringLiteral("Πελάτης")},
    };
    for (const auto &[name, safe] : cases)
        EXPECT_EQ(platform::writeUnderFreeName(folder, name, "x"), QDir(folder).filePath(safe)) << name.toStdString();
    // The exports folder itself does not appear here, because namesIn lists no directories.
    EXPECT_EQ(namesIn(root.path()), QStringList()) << "nothing lands beside the folder";
}

TEST(FreeFileName, ALinkAtTheNameIsTakenAndNeverFollowed)
{
    QTemporaryDir root;
    const QString target = root.filePath(QStringLiteral("elsewhere.txt"));
    const QString folder = root.filePath(QStringLiteral("exports"));
    QDir().mkpath(folder);
    // The link's target does not exist. A check that follows links would call the name free, and a
    // write through it would create elsewhere.txt.
    ASSERT_TRUE(QFile::link(target, QDir(folder).filePath(QStringLiteral("order.xlsx"))));
    EXPECT_EQ(platform::writeUnderFreeName(folder, u"order.xlsx", "x"),
              QDir(folder).filePath(QStringLiteral("order (2).xlsx")));
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(FreeFileName, ANameWhoseCompanionIsLeftIsTaken)
{
    QTemporaryDir root;
    QFile left(root.filePath(QStringLiteral("scan.jpg.txt")));
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    // Here scan.jpg itself is free, but scan.jpg.txt, the name plus the companion's suffix, is
    // not. Taking scan.jpg would pair the new file with an old companion.
    EXPECT_EQ(platform::writeUnderFreeName(root.path(), u"scan.jpg", "x", u".txt"),
              root.filePath(QStringLiteral("scan (2).jpg")));
    EXPECT_EQ(platform::writeUnderFreeName(root.path(), u"other.jpg", "x", u".txt"),
              root.filePath(QStringLiteral("other.jpg")));
}

TEST(FreeFileName, WritersAtOnceEachGetANameOfTheirOwn)
{
    QTemporaryDir root;
    constexpr int writers = 12;
    // Sized before the threads start, so each thread writes to its own element and the vector
    // needs no lock.
    std::vector<QString> paths(writers);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; ++i)
        threads.emplace_back([&, i] {
            paths[size_t(i)] = platform::writeUnderFreeName(root.path(), u"order.xlsx", QByteArray::number(i));
        });
    for (std::thread &thread : threads)
        thread.join();
    QSet<QString> distinct;
    for (int i = 0; i < writers; ++i) {
        distinct.insert(paths[size_t(i)]);
        EXPECT_EQ(contents(paths[size_t(i)]), QByteArray::number(i));
    }
    // Twelve distinct paths, each with its writer's number inside, mean no two writers shared a
    // name; twelve files in the folder mean none left an extra one behind.
    EXPECT_EQ(distinct.size(), writers);
    EXPECT_EQ(namesIn(root.path()).size(), writers);
}

TEST(FreeFileName, AFolderThatCannotBeMadeFailsInGreek)
{
    QTemporaryDir root;
    const QString blocker = root.filePath(QStringLiteral("file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    try {
        // The parent of the wanted folder is a regular file, so the folder cannot be made.
        platform::writeUnderFreeName(blocker + QStringLiteral("/sub"), u"order.xlsx", "x");
        FAIL() << "no failure";
    } catch (const platform::AppError &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Δεν ήταν δυνατή η δημιουργία του φακέλου")));
    }
}

}  // namespace
