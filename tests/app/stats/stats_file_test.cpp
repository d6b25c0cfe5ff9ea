/*
 * Tests how order records are kept in one JSON file, first through StatsFile alone and then
 * through the application state that uses it. The fixtures work in a test folder: they put bytes
 * there directly, run load and record to their end, and compare the results both as records and as
 * raw bytes. One StatsFile lives through a whole test, so what it remembers between calls is under
 * test as well. The application state tests write the settings before they start the state, since
 * demo mode and the default salesperson come from there.
 */
#include "app/app_state.h"
#include "app/stats/stats_file.h"

#include "tests/app/storage/storage_fixture.h"
#include "tests/support/qt_printers.h"

#include <QDir>
#include <QFile>

using app::OrderStat;
using app::StatsFile;
using platform::Json;
using testsupport::runTask;

namespace {

engine::Row orderLine()
{
    engine::Row line;
    line.code = QStringLiteral("D1001");
    line.name = QStringLiteral("Νερό 0,5");
    line.qty = QStringLiteral("2");
    line.unit = QStringLiteral("ΚΙΒ");
    line.how = QStringLiteral("κωδικός");
    line.score = 100;
    return line;
}

// Uses a fixed time and line, so two calls with the same arguments give equal records, and a
// loaded one can be compared whole. The source is worked out from the id.
OrderStat stat(const QString &id, const QString &via = QStringLiteral("export"))
{
    return OrderStat::of(id, QDateTime(QDate(2025, 3, 9), QTime(9, 0)), QStringLiteral("Κάβα"), {}, {},
                         app::orderSource(id), via, {orderLine()}, std::nullopt);
}

QStringList ids(const QList<OrderStat> &records)
{
    QStringList result;
    for (const OrderStat &record : records)
        result.append(record.id);
    return result;
}

struct StatsFileTest : StorageTest {
    QString path() const { return StatsFile::path(supportDir()); }

    // Writes past StatsFile, as another program would, so the file member has to notice the change
    // by itself. The function returns nothing because a fatal assertion leaves it with a plain
    // return.
    void put(const QByteArray &bytes) const
    {
        // A test may put a file before anything has been recorded, when the folder may not exist
        // yet.
        QDir().mkpath(supportDir());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file that can't be opened reads as empty bytes here, the same as an empty file.
    QByteArray stored() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Json storedJson() const { return Json::parse(stored().toStdString()); }
    QStringList asideFiles() const
    {
        return QDir(supportDir()).entryList({QStringLiteral("stats.json.unreadable-*")}, QDir::Files);
    }

    QList<OrderStat> load() { return runTask(file.load(supportDir())); }
    bool record(OrderStat record) { return runTask(file.record(supportDir(), std::move(record))); }

    // Shared by the load and record helpers, so a later call in a test meets the memory that
    // earlier ones left.
    StatsFile file;
};

}  // namespace

// A missing file is an ordinary start and not an error: it reads as empty, and the first recording
// creates a list of one.
TEST_F(StatsFileTest, NoFileReadsAsNoRecordsAndTheFirstRecordingMakesOne)
{
    EXPECT_TRUE(load().isEmpty());
    ASSERT_TRUE(record(stat(QStringLiteral("1"))));
    ASSERT_TRUE(storedJson().is_array());
    EXPECT_EQ(storedJson().size(), 1u);
    EXPECT_EQ(load(), QList<OrderStat>{stat(QStringLiteral("1"))});
}

// The id identifies an order. Recording "1" again removes the earlier record and appends the new
// one, so the order 1, 2 becomes 2, 1, and the file stays sorted by when orders were last passed
// on.
TEST_F(StatsFileTest, PassingAnOrderOnAgainLeavesOnlyTheLaterRecordAtTheEnd)
{
    ASSERT_TRUE(record(stat(QStringLiteral("1"))));
    ASSERT_TRUE(record(stat(QStringLiteral("2"))));
    ASSERT_TRUE(record(stat(QStringLiteral("1"), QStringLiteral("sent"))));
    const QList<OrderStat> records = load();
    EXPECT_EQ(ids(records), (QStringList{QStringLiteral("2"), QStringLiteral("1")}));
    EXPECT_EQ(records.last().via, QStringLiteral("sent"));
}

TEST_F(StatsFileTest, TheRecordBeyondTheCapDropsTheOldest)
{
    // The full list is written in one go, as recording this many one by one would rewrite the file
    // each time. One more must push out id 0, so that 1 comes first and the size stays at the cap.
    Json full = Json::array();
    for (int k = 0; k < StatsFile::maxRecords; ++k)
        full.push_back(stat(QString::number(k)).toJson());
    put(QByteArray::fromStdString(full.dump()));
    ASSERT_TRUE(record(stat(QStringLiteral("new"))));
    const QList<OrderStat> records = load();
    ASSERT_EQ(records.size(), StatsFile::maxRecords);
    EXPECT_EQ(records.first().id, QStringLiteral("1"));
    EXPECT_EQ(records.last().id, QStringLiteral("new"));
}

TEST_F(StatsFileTest, ElementsThatAreNoRecordsAreSkippedWhenReadingAndKeptWhenRewriting)
{
    const QByteArray good = QByteArray::fromStdString(stat(QStringLiteral("ok")).toJson().dump());
    // A hand-made record that reads (microseconds, an integer-valued float, an
    // extra key, a short item, spaces) comes back exactly as it was written.
    const QByteArray odd = R"({ "t": "2025-01-02T03:04:05.678901", "id":"odd","n":1.0,"x":[1,2.50],"i":[["A","B",3]]})";
    // None of these reads as a record: a count that is a word, a number too large for an int, no
    // time, and two elements that aren't objects. One such element must not make the rest of the
    // list unreadable.
    const QByteArray bad[] = {
        R"({"id":"ok","t":"2025-03-09","n":"δύο"})",
        R"({"id":"big","t":"2025-03-09","u":1e12})",
        R"({"id":"untimed","n":1})",
        R"([1,2,3])",
        R"(null)",
    };
    // The line break and the spaces between the elements are there to show that the separators are
    // not kept, while the bytes inside an element are.
    put("[" + bad[0] + "," + good + ",\n" + bad[1] + ", " + odd + "," + bad[2] + "," + bad[3] + "," + bad[4] + "]");

    EXPECT_EQ(ids(load()), (QStringList{QStringLiteral("ok"), QStringLiteral("odd")}));
    // The bad "ok" is no record, so only the good one gives way to the new one.
    ASSERT_TRUE(record(stat(QStringLiteral("ok"), QStringLiteral("sent"))));
    const QByteArray added =
        QByteArray::fromStdString(stat(QStringLiteral("ok"), QStringLiteral("sent")).toJson().dump());
    // Compared byte for byte. Parsing and writing the elements again would turn 2.50 into 2.5 and
    // drop the spaces within the odd record. The good "ok" has gone from its place and its
    // successor stands at the end, while the bad element with the same id stays.
    EXPECT_EQ(stored(),
              "[" + bad[0] + "," + bad[1] + "," + odd + "," + bad[2] + "," + bad[3] + "," + bad[4] + "," + added + "]");
    EXPECT_TRUE(asideFiles().isEmpty());
}

TEST_F(StatsFileTest, AFileThatCannotBeReadIsMovedAsideWholeBeforeANewOneIsWritten)
{
    // These fail as a whole, unlike a list with some bad elements. An empty file belongs here too:
    // it is not a valid list, so it is put aside like the others and not treated as a missing
    // file.
    const QByteArray unreadable[] = {
        "[{\"id\":\"1\",\"t\":\"2025-03-09\"}",               // cut off
        "{\"id\":\"1\",\"t\":\"2025-03-09\"}",                // not a list
        "[{\"id\":\"1\",\"t\":\"2025-03-09\",\"n\":1e400}]",  // a number beyond any double
        "[\"\xff\xfe\"]",                                     // not UTF-8
        "",
    };
    // Each round overwrites the good file that the previous one left, so the same StatsFile must
    // also see that its memory is out of date.
    for (const QByteArray &bytes : unreadable) {
        put(bytes);
        EXPECT_TRUE(load().isEmpty()) << bytes.toStdString();
        ASSERT_TRUE(record(stat(QStringLiteral("new"))));
        EXPECT_EQ(ids(load()), QStringList{QStringLiteral("new")});
        const QStringList aside = asideFiles();
        // The old content has to survive under another name, unchanged to the last byte, so that
        // it can still be recovered by hand.
        ASSERT_EQ(aside.size(), 1) << bytes.toStdString();
        QFile kept(QDir(supportDir()).filePath(aside.first()));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // Removed so that the next round again expects exactly one file put aside.
        kept.remove();
    }
}

TEST_F(StatsFileTest, RecordingsStartedTogetherAreAllKept)
{
    // The tasks begin when they are created, before any is waited for, so the 20 recordings are
    // under way together. If two of them read the same old list, the later write would wipe out
    // the earlier record.
    std::vector<QCoro::Task<bool>> recordings;
    for (int k = 0; k < 20; ++k)
        recordings.push_back(file.record(supportDir(), stat(QString::number(k))));
    // Started after the recordings but before any of them has been waited for. It must still give
    // all 20, in the order in which they were started.
    auto reading = file.load(supportDir());
    for (auto &recording : recordings)
        EXPECT_TRUE(runTask(std::move(recording)));
    QStringList expected;
    for (int k = 0; k < 20; ++k)
        expected.append(QString::number(k));
    EXPECT_EQ(ids(runTask(std::move(reading))), expected) << "a read sees the recordings started before it";
}

// Read once and then kept: before each use the file's size and time are
// compared with those memory holds, so what another copy of the program, a
// restore or an update put in its place is read again, and recorded onto.
TEST_F(StatsFileTest, AFileReplacedSinceItWasReadIsReadAgainBeforeItIsUsed)
{
    ASSERT_TRUE(record(stat(QStringLiteral("1"))));
    const QByteArray first = stored();
    EXPECT_EQ(ids(load()), QStringList{QStringLiteral("1")});

    // A second object with its own memory over the same folder plays the other copy of the
    // program. Its first recording must read the file and add to it: starting from an empty list
    // would lose record 1.
    StatsFile otherCopy;
    ASSERT_TRUE(runTask(otherCopy.record(supportDir(), stat(QStringLiteral("2")))));
    EXPECT_EQ(ids(load()), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    ASSERT_TRUE(record(stat(QStringLiteral("3"))));
    EXPECT_EQ(ids(runTask(otherCopy.load(supportDir()))),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));

    // A restore puts back the older file with the time it had.
    const QDateTime restoredTime = QDateTime::currentDateTime().addSecs(-3600);
    // The time is set after put has closed the file, because the writing itself sets it to the
    // present.
    const auto restore = [&](const QByteArray &bytes) {
        put(bytes);
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(restoredTime, QFileDevice::FileModificationTime));
    };
    // The file now holds one record in place of three and is an hour older. A check that looked
    // just for a newer time would miss this, so any difference has to count.
    restore(first);
    EXPECT_EQ(ids(load()), QStringList{QStringLiteral("1")});
    // Another record of the same size in its place, with that same time, is
    // what the check cannot tell apart: memory answers.
    restore(QByteArray(first).replace("\"id\":\"1\"", "\"id\":\"9\""));
    EXPECT_EQ(ids(load()), QStringList{QStringLiteral("1")});

    // Removing the file must empty the answer as well. The next recording then makes a file with 4
    // alone, and what memory held before doesn't come back.
    ASSERT_TRUE(QFile::remove(path()));
    EXPECT_TRUE(load().isEmpty());
    ASSERT_TRUE(record(stat(QStringLiteral("4"))));
    EXPECT_EQ(ids(runTask(otherCopy.load(supportDir()))), QStringList{QStringLiteral("4")});
}

namespace {

// The central state over the fixture's folders, started from the given settings.
struct AppStateStatsTest : StatsFileTest {
    // Writes the settings through a store of its own and then starts the state over the same
    // folders, so init finds them there just as after an earlier run.
    std::unique_ptr<app::AppState> start(Json settings)
    {
        {
            // The inner block ends the use of this store before the state begins its own.
            auto seeded = open();
            runTask(seeded->writeJson(QStringLiteral("settings"), std::move(settings)));
        }
        auto state = std::make_unique<app::AppState>(
            app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
        runTask(state->init());
        return state;
    }

    // The tests vary what decides the recorded fields: the id for the source, the customer for
    // name and code, and the body for the representative. The sender's name is always set, so a
    // fallback to it can be seen.
    static app::Order order(QString id, std::optional<engine::Customer> customer, QString body)
    {
        app::Order made;
        made.header.id = std::move(id);
        made.read.fromName = QStringLiteral("Γιάννης Π.");
        made.read.content = std::move(body);
        made.customer = std::move(customer);
        made.rows = {orderLine()};
        made.delivery = QDate(2025, 3, 10);
        return made;
    }
};

}  // namespace

TEST_F(AppStateStatsTest, RecordsTheOrderWithItsRepresentativeCustomerAndSourceOnDiskWhenDone)
{
    // The setting names Ελένη while the body of the first order names Μαρία, so the record shows
    // which of the two wins.
    const auto state = start({{"demo", false}, {"salesName", "Ελένη"}});
    const QDateTime at(QDate(2025, 3, 9), QTime(18, 30, 1, 5));
    runTask(state->recordStat(order(QStringLiteral("scan:20250309.voice"),
                                    engine::Customer{QStringLiteral("30.0123"), QStringLiteral("Κάβα Νίκος")},
                                    QStringLiteral("Παραγγελία από Μαρία\nΚαλημέρα")),
                              QStringLiteral("pylon"), at));
    // Done means written: the file already holds the record.
    const Json record = storedJson().at(0);
    // The id ending in .voice gives the source Φωνή, and the name in the body goes before the
    // setting. The time is stored as local time with milliseconds and without a zone, and n is 1
    // for the single row.
    EXPECT_EQ(record["id"], "scan:20250309.voice");
    EXPECT_EQ(record["t"], "2025-03-09T18:30:01.005");
    EXPECT_EQ(record["c"], "Κάβα Νίκος");
    EXPECT_EQ(record["cc"], "30.0123");
    EXPECT_EQ(record["r"], "Μαρία");
    EXPECT_EQ(record["s"], "Φωνή");
    EXPECT_EQ(record["v"], "pylon");
    EXPECT_EQ(record["n"], 1);
    EXPECT_EQ(record["dl"], "2025-03-10");

    // Without a named customer the sender's name; without a named salesperson the setting.
    runTask(state->recordStat(
        order(QStringLiteral("m:5"), engine::Customer{QStringLiteral("30.0999"), {}}, QStringLiteral("Γεια")),
        QStringLiteral("sent"), at));
    // With no customer at all the code stays empty, and the name still comes from the sender. A
    // bare number as id counts as email.
    runTask(state->recordStat(order(QStringLiteral("6"), std::nullopt, {}), QStringLiteral("email"), at));
    const QList<OrderStat> records = runTask(state->loadStats());
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[1].customer, QStringLiteral("Γιάννης Π."));
    EXPECT_EQ(records[1].customerCode, QStringLiteral("30.0999"));
    EXPECT_EQ(records[1].rep, QStringLiteral("Ελένη"));
    EXPECT_EQ(records[2].customer, QStringLiteral("Γιάννης Π."));
    EXPECT_EQ(records[2].customerCode, QString());
    EXPECT_EQ(records[2].source, QStringLiteral("Email"));
}

TEST_F(AppStateStatsTest, DemoModeNeitherRecordsNorReadsTheFile)
{
    // The file holds id 1, which lacks the demo prefix, so the last check would fail if that
    // record were among those returned.
    put(QByteArray::fromStdString(Json::array({stat(QStringLiteral("1")).toJson()}).dump()));
    const QByteArray before = stored();
    const auto state = start({{"demo", true}});
    runTask(
        state->recordStat(order(QStringLiteral("7"), std::nullopt, {}), QStringLiteral("sent"), state->clock().now()));
    // Comparing the bytes also catches a rewrite that would leave the same records in another
    // form.
    EXPECT_EQ(stored(), before);
    // The demo's own records in place of the file's.
    const QList<OrderStat> records = runTask(state->loadStats());
    ASSERT_FALSE(records.isEmpty());
    for (const OrderStat &record : records)
        EXPECT_TRUE(record.id.startsWith(u"demo:"));
}
