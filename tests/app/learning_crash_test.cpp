#include "app/storage/storage.h"
#include "platform/folders.h"

#include "tests/app/kill_harness.h"
#include "tests/support/coro.h"
#include "tests/support/secret_stores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// A correction is shown as learned once its write is on disk: a program killed
// at any point after that has it at the next start, together with every
// correction before it, and the memory read whole.
TEST(LearningCrash, AProgramKilledAfterACorrectionWasLearnedHasItAtTheNextStart)
{
    using namespace std::chrono_literals;
    QTemporaryDir root;
    for (const auto extra : {0ms, 5ms, 17ms, 41ms}) {
        const QString folder = root.filePath(QStringLiteral("round%1").arg(extra.count()));
        const int acknowledged = crashtest::killWriterMidStream(QStringLiteral(LEARNING_WRITER), folder, 12, extra);
        ASSERT_GE(acknowledged, 12);

        platform::overrideFolders(platform::Folders{folder, {}, {}});
        app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
        testsupport::runTask(storage.init());
        platform::overrideFolders(std::nullopt);
        const platform::Json everyone = storage.readJson(QStringLiteral("learned")).value("*", platform::Json());
        ASSERT_TRUE(everyone.is_object()) << "the memory was not read whole";
        EXPECT_EQ(everyone.value("ΒΑΣΗ 19999", ""), "B19999");
        int corrections = 0;
        while (everyone.contains("ΔΙΟΡΘΩΣΗ " + std::to_string(corrections + 1)))
            ++corrections;
        EXPECT_GE(corrections, acknowledged) << "a correction shown as learned was lost";
        EXPECT_EQ(everyone.size(), std::size_t(20000 + corrections)) << "corrections stored out of order";
    }
}
