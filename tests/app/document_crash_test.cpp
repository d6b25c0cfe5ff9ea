#include "storage_fixture.h"

#include <QDir>
#include <QProcess>

#include <chrono>
#include <thread>

using platform::Json;

namespace {

constexpr int documents = 5;

// Starts the writer on the folder, lets it acknowledge some writes, kills it with
// SIGKILL a little later, and returns the last generation it acknowledged.
int killWriterMidStream(const QString &folder, std::chrono::milliseconds extra)
{
    QProcess writer;
    writer.start(QStringLiteral(DOCUMENT_WRITER), {folder});
    EXPECT_TRUE(writer.waitForStarted());
    QByteArray output;
    while (output.count('\n') < 40 && writer.state() == QProcess::Running) {
        writer.waitForReadyRead(10000);
        output += writer.readAllStandardOutput();
    }
    std::this_thread::sleep_for(extra);
    writer.kill();
    writer.waitForFinished();
    output += writer.readAllStandardOutput();
    EXPECT_EQ(writer.exitStatus(), QProcess::CrashExit);
    const QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');
    return lines.last().toInt();
}

}  // namespace

TEST_F(StorageTest, AWriterKilledMidStreamLeavesEveryDocumentWholeAndInOrder)
{
    using namespace std::chrono_literals;
    for (const auto extra : {0ms, 7ms, 23ms}) {
        const QString folder = root.filePath(QStringLiteral("round%1").arg(extra.count()));
        const int acknowledged = killWriterMidStream(folder, extra);
        ASSERT_GE(acknowledged, 40 - 8);

        platform::overrideFolders(platform::Folders{folder, {}, {}});
        auto storage = open();
        int newest = 0;
        for (int k = 0; k < documents; ++k) {
            const Json doc = storage->readJson(QStringLiteral("doc%1").arg(k));
            ASSERT_TRUE(doc.contains("gen")) << "doc" << k;
            const int generation = doc["gen"].get<int>();
            EXPECT_EQ(generation % documents, k);
            EXPECT_EQ(doc["tail"], generation);
            ASSERT_EQ(doc["payload"].size(), 20000u);
            for (const Json &value : doc["payload"])
                ASSERT_EQ(value, generation) << "torn doc" << k;
            newest = std::max(newest, generation);
        }
        EXPECT_GE(newest, acknowledged) << "an acknowledged write was lost";
        // Writes land in the order started: each document holds the last write to
        // it that does not come after the newest one found.
        for (int k = 0; k < documents; ++k) {
            const int expected = newest - ((newest - k) % documents + documents) % documents;
            EXPECT_EQ(storage->readJson(QStringLiteral("doc%1").arg(k))["gen"], expected) << "doc" << k;
        }
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.unreadable-*")}).isEmpty());
    }
}
