/*
 * Exercises the log of AI exchanges: building and cutting one entry, appending entries to a file
 * in a folder, reading them back, and showing a stored time. Entries are built with aiLogEntry
 * from one fixed time, handed to AiLog::append and read with AiLog::entries, with runTask driving
 * each coroutine to its end. Tests that touch the disk use a temporary directory of their own, so
 * they share nothing but the fixed time.
 */
#include "ai/ai_log.h"

#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using testsupport::runTask;

namespace {

// Single-digit month, day, hour, minute and second show zero padding; the 250 shows that
// milliseconds are kept.
const QDateTime nineOFive(QDate(2026, 3, 3), QTime(9, 5, 7, 250));

TEST(AiLog, AnEntryKeepsItsKeysInOrderAndIsCutAfter3000Characters)
{
    const platform::Json entry =
        ai::aiLogEntry(nineOFive, QStringLiteral("claude"), QStringLiteral("βοηθός · ερώτηση"), QStringLiteral("γεια"));
    // Comparing the encoded bytes also pins the order of the keys. The count is of characters:
    // "γεια" gives 4, though it takes 8 bytes in UTF-8.
    EXPECT_EQ(platform::encodeJson(entry),
              QStringLiteral(R"({"t":"2026-03-03T09:05:07.250","p":"claude","k":"βοηθός · ερώτηση","n":4,"x":"γεια"})")
                  .toUtf8());

    const QString whole(3000, u'α');
    EXPECT_EQ(ai::aiLogEntry(nineOFive, {}, {}, whole)["x"], platform::toUtf8(whole));
    const platform::Json cut = ai::aiLogEntry(nineOFive, {}, {}, whole + u'β');
    // The count is taken before the cut, 3000 + 1, so a reader can tell how long the text was.
    EXPECT_EQ(cut["n"], 3001);
    EXPECT_EQ(cut["x"], platform::toUtf8(whole + QStringLiteral("…")));

    // Characters, not UTF-16 units: a pair of surrogates is one, and never split.
    const QString beer = QStringLiteral("\U0001F37A");
    QString astral;
    for (int i = 0; i < 3001; ++i)
        astral += beer;
    const platform::Json astralCut = ai::aiLogEntry(nineOFive, {}, {}, astral);
    EXPECT_EQ(astralCut["n"], 3001);
    // 3001 characters are 6002 UTF-16 units here; the 3000 kept ones are 6000 units.
    EXPECT_EQ(platform::fromUtf8(astralCut["x"].get<std::string>()), astral.left(6000) + QStringLiteral("…"));
}

TEST(AiLog, AppendsKeepTheNewest300InOrder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("support"));  // made by the first append
    ai::AiLog log;
    std::vector<QCoro::Task<>> appends;
    // One more than the log keeps, so exactly the entry "1" must fall out.
    for (int i = 1; i <= 301; ++i)
        appends.push_back(log.append(folder, ai::aiLogEntry(nineOFive, {}, {}, QString::number(i))));
    // Started together, they still run one after the other and lose nothing.
    for (QCoro::Task<> &append : appends)
        runTask(std::move(append));
    const QList<platform::Json> entries = runTask(log.entries(folder));
    ASSERT_EQ(entries.size(), 300);
    EXPECT_EQ(entries.front()["x"], "2");
    EXPECT_EQ(entries.back()["x"], "301");
}

TEST(AiLog, ALogThatCannotBeReadIsMovedAsideAndStartedAnew)
{
    // An object instead of an array, an array with an item that is no object, and text that breaks
    // off.
    for (const QByteArray &damaged : {QByteArray(R"({"t":"x"})"), QByteArray(R"([{"x":"a"}, 3])"), QByteArray("[{")}) {
        QTemporaryDir dir;
        QFile file(dir.filePath(ai::aiLogFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(damaged);
        file.close();
        ai::AiLog log;
        EXPECT_TRUE(runTask(log.entries(dir.path())).isEmpty());
        runTask(log.append(dir.path(), ai::aiLogEntry(nineOFive, {}, {}, QStringLiteral("new"))));
        EXPECT_EQ(runTask(log.entries(dir.path())).size(), 1);
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("ai_log.json.unreadable-*")});
        // Exactly one file after a read, an append and a second read: the damage is handled once,
        // and the new log is not itself taken for damaged.
        ASSERT_EQ(aside.size(), 1) << damaged.toStdString();
        QFile kept(dir.filePath(aside.front()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), damaged);
    }
}

TEST(AiLog, WithoutAFolderNothingIsWrittenOrRead)
{
    ai::AiLog log;
    runTask(log.append(std::nullopt, ai::aiLogEntry(nineOFive, {}, {}, QStringLiteral("x"))));
    EXPECT_TRUE(runTask(log.entries(std::nullopt)).isEmpty());
}

TEST(AiLog, ThePageShowsTimesAsDayMonthHourMinute)
{
    EXPECT_EQ(ai::aiLogTime(QStringLiteral("2026-03-03T09:05:07.250")), QStringLiteral("03/03 09:05"));
    EXPECT_EQ(ai::aiLogTime(QStringLiteral("2026-12-24T18:30:00")), QStringLiteral("24/12 18:30"));
    // Text that is no time comes back unchanged.
    EXPECT_EQ(ai::aiLogTime(QStringLiteral("χθες")), QStringLiteral("χθες"));
    EXPECT_TRUE(ai::isReadingKind(QStringLiteral("ανάγνωση PDF")));
    EXPECT_FALSE(ai::isReadingKind(QStringLiteral("βοηθός · ερώτηση")));
}

}  // namespace
