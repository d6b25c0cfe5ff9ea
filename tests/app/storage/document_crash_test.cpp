/*
 * Kills a child that writes documents without end, then opens the folder it left and checks what
 * survived. In each round the documents are first read one by one for tearing, which also finds
 * the newest generation on disk; that number then decides which generation every document must
 * hold.
 */
#include "tests/app/storage/storage_fixture.h"

#include "tests/app/kill_harness.h"

#include <QDir>

using platform::Json;

namespace {

// Must equal the modulus in document_writer.cpp, which puts generation g into document g % 5.
constexpr int documents = 5;

}  // namespace

TEST_F(StorageTest, AWriterKilledMidStreamLeavesEveryDocumentWholeAndInOrder)
{
    using namespace std::chrono_literals;
    for (const auto extra : {0ms, 7ms, 23ms}) {
        const QString folder = root.filePath(QStringLiteral("round%1").arg(extra.count()));
        const int acknowledged = crashtest::killWriterMidStream(QStringLiteral(DOCUMENT_WRITER), folder, 40, extra);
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
        // The newest generation may exceed the acknowledged one, since a write can land before the
        // child reports it.
        EXPECT_GE(newest, acknowledged) << "an acknowledged write was lost";
        // Writes land in the order started: each document holds the last write to
        // it that does not come after the newest one found.
        for (int k = 0; k < documents; ++k) {
            // With newest 43 and k 4, (43 - 4) % 5 is 4, so doc4 must hold 39; for k 3 the
            // remainder is 0 and doc3 holds 43 itself. Adding documents before the second % keeps
            // the remainder from going negative when newest is below k.
            const int expected = newest - ((newest - k) % documents + documents) % documents;
            EXPECT_EQ(storage->readJson(QStringLiteral("doc%1").arg(k))["gen"], expected) << "doc" << k;
        }
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.unreadable-*")}).isEmpty());
    }
}
