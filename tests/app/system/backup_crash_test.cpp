/*
 * Kills a writer in the middle of a stream of restores, at several delays, then opens the folder
 * it left behind. Each restore carries a generation number: the documents must all show the same
 * one, and each file must be whole and at most one generation behind them.
 */
#include "tests/app/kill_harness.h"
#include "tests/app/storage/storage_fixture.h"
#include "tests/app/system/restore_contents.h"

#include <QDir>
#include <QFile>

TEST_F(StorageTest, ARestoreKilledMidWayLeavesTheDocumentsOfOneBackupAndEveryFileWhole)
{
    using namespace std::chrono_literals;
    for (const auto extra : {0ms, 11ms, 37ms, 53ms}) {
        const QString folder = root.filePath(QStringLiteral("round%1").arg(extra.count()));
        const int acknowledged = crashtest::killWriterMidStream(QStringLiteral(RESTORE_WRITER), folder, 3, extra);
        ASSERT_GE(acknowledged, 3);

        platform::overrideFolders(platform::Folders{folder, {}, {}});
        auto storage = open();
        const int generation = storage->readJson(QStringLiteral("settings"))["gen"].get<int>();
        EXPECT_GE(generation, acknowledged) << "an acknowledged restore was lost";
        // One more than was acknowledged is allowed, since the kill can fall after a restore's
        // documents are stored but before it is reported.
        EXPECT_LE(generation, acknowledged + 1);
        for (const QString &name : app::backupDocuments()) {
            const platform::Json document = storage->readJson(name);
            EXPECT_EQ(document["gen"], generation) << name.toStdString();
            // The payload repeats the generation 4000 times, so a document mixed from two restores
            // would not match.
            EXPECT_EQ(document["payload"], platform::Json(std::vector<int>(4000, generation))) << name.toStdString();
        }
        // The files are renamed into place one by one after the documents:
        // each is that restore's or the one before it, and whole.
        for (const QString &name : app::backupFiles()) {
            QFile file(QDir(folder).filePath(name));
            const bool present = file.open(QIODevice::ReadOnly);
            const QByteArray bytes = present ? file.readAll() : QByteArray();
            // For a generation without a logo the right state is that logo.png is absent; every
            // other file must be there with exactly that generation's bytes.
            const auto isOf = [&](int of) {
                return restoretest::hasLogo(of) || name != u"logo.png"
                           ? present && bytes == restoretest::fileOfGeneration(name, of)
                           : !present;
            };
            // With documents at generation 5, a file from 5 or 4 passes; one from 3 or a
            // half-written one fails.
            EXPECT_TRUE(isOf(generation) || isOf(generation - 1)) << name.toStdString();
        }
    }
}
