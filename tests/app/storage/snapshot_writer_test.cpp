#include "app/storage/snapshot_writer_p.h"

#include "tests/app/storage/storage_fixture.h"
#include "tests/support/read_only_folder.h"

#include <atomic>
#include <thread>
#include <vector>

using platform::Json;
using testsupport::runTask;

namespace {

// A writer of the document "counts", made from the value of a counter that the
// test changes before each write. Each build takes a while, so that writes
// asked for meanwhile pile up behind it.
struct SnapshotWriterTest : StorageTest {
    SnapshotWriterTest()
        : storage(open())
        , writer(std::make_unique<app::SnapshotWriter>(*storage, gate, QStringLiteral("counts"), [this] {
            ++snapshots;
            return [this, value = counter] {
                if (++building > 1)
                    overlapped = true;
                // A build that takes a while, as a large memory's does: a second
                // build started meanwhile would overlap it. No test waits on this
                // time; each awaits its writes.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                --building;
                return Json{{"n", value}};
            };
        }))
    {}

    QCoro::Task<> change()
    {
        ++counter;
        return writer->write();
    }

    std::unique_ptr<app::Storage> storage;
    app::WriteGate gate;
    int counter = 0;
    int snapshots = 0;
    std::atomic<int> building{0};
    std::atomic<bool> overlapped{false};
    std::unique_ptr<app::SnapshotWriter> writer;
};

}  // namespace

TEST_F(SnapshotWriterTest, WritesAskedForDuringAWriteAreServedTogetherByTheNextWithTheNewestState)
{
    std::vector<QCoro::Task<>> writes;
    for (int k = 0; k < 10; ++k)
        writes.push_back(change());
    for (QCoro::Task<> &write : writes)
        runTask(std::move(write));
    EXPECT_EQ(snapshots, 2) << "the first write, then one for the nine asked for while it ran";
    EXPECT_FALSE(overlapped) << "two writes ran at once";
    EXPECT_EQ(storage->readJson(QStringLiteral("counts")), (Json{{"n", 10}}));
    EXPECT_EQ(open()->readJson(QStringLiteral("counts")), (Json{{"n", 10}}));

    // A write asked for after the others ended is a write of its own.
    runTask(change());
    EXPECT_EQ(snapshots, 3);
    EXPECT_EQ(open()->readJson(QStringLiteral("counts")), (Json{{"n", 11}}));
}

TEST_F(SnapshotWriterTest, NoWriteTakesItsSnapshotWhileARestoreHoldsTheGate)
{
    std::optional<app::WriteGate::Pass> restoring = runTask(gate.close());
    QCoro::Task<> writing = change();
    EXPECT_EQ(snapshots, 0);
    restoring.reset();
    runTask(std::move(writing));
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(open()->readJson(QStringLiteral("counts")), (Json{{"n", 1}}));
}

TEST_F(SnapshotWriterTest, AChangeNotYetWrittenWhenTheWriterGoesReachesTheFile)
{
    std::vector<QCoro::Task<>> writes;
    for (int k = 0; k < 3; ++k)
        writes.push_back(change());
    writer.reset();
    // Every call still hears that its change was handed over.
    for (QCoro::Task<> &writing : writes)
        runTask(std::move(writing));
    storage.reset();  // waits for the writes handed to it
    EXPECT_EQ(open()->readJson(QStringLiteral("counts")), (Json{{"n", 3}}));
}

TEST_F(SnapshotWriterTest, EveryCallServedByARefusedWriteHearsOfTheRefusal)
{
    runTask(change());
    writer.reset();
    storage.reset();
    const testsupport::ReadOnlyFolder readOnly(supportDir());
    storage = open();
    ASSERT_TRUE(storage->readOnly());
    writer = std::make_unique<app::SnapshotWriter>(*storage, gate, QStringLiteral("counts"), [] {
        return [] { return Json{{"n", 0}}; };
    });
    std::vector<QCoro::Task<>> writes;
    for (int k = 0; k < 3; ++k)
        writes.push_back(writer->write());
    for (QCoro::Task<> &write : writes)
        EXPECT_EQ(testsupport::failureOf(std::move(write)), app::DocumentStore::readOnlyMessage());
}
