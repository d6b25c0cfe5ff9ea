/*
 * Kills a separate writer process while it records orders and checks what is left on disk. Each
 * round uses a fresh folder and another delay. The file is parsed first on its own and then
 * through StatsFile, and the two counts are compared, because load alone would skip a damaged
 * element silently.
 */
#include "app/stats/stats_file.h"

#include "tests/app/kill_harness.h"
#include "tests/support/coro.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(StatsCrash, AWriterKilledMidRecordingLeavesTheOldFileOrTheNewOneWhole)
{
    using namespace std::chrono_literals;
    QTemporaryDir root;
    for (const auto extra : {0ms, 3ms, 11ms, 29ms}) {
        const QString folder = root.filePath(QStringLiteral("round%1").arg(extra.count()));
        const int acknowledged = crashtest::killWriterMidStream(QStringLiteral(STATS_WRITER), folder, 30, extra);
        ASSERT_GE(acknowledged, 30);

        QFile file(app::StatsFile::path(folder));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const std::optional<platform::Json> stored = platform::parseJson(file.readAll());
        ASSERT_TRUE(stored && stored->is_array()) << "torn file";
        app::StatsFile stats;
        const QList<app::OrderStat> records = testsupport::runTask(stats.load(folder));
        ASSERT_EQ(records.size(), qsizetype(stored->size())) << "a record was torn";
        // The first 2000 records are the base, so the rest is how many recordings arrived. It may
        // exceed the acknowledged count, as a kill can fall between write and acknowledgement.
        const qsizetype newest = records.size() - 2000;
        EXPECT_GE(newest, acknowledged) << "an acknowledged recording was lost";
        for (qsizetype k = 0; k < records.size(); ++k) {
            const QString expected =
                k < 2000 ? QStringLiteral("base-%1").arg(k) : QStringLiteral("gen-%1").arg(k - 1999);
            ASSERT_EQ(records[k].id, expected) << "recordings out of order or missing";
        }
        // A file moved aside would mean that a torn one had been met.
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.unreadable-*")}).isEmpty());
    }
}
