// Records statistics without end until it is killed: the statistics crash test's
// child. The file starts with base records so that every rewrite takes a while;
// each recording appends the record "gen-<generation>".
#include "app/stats/stats_file.h"
#include "platform/atomic_file.h"

#include "tests/app/crash_writer.h"

#include <QDir>

#include <deque>
#include <utility>

namespace {

// Up to this many recordings overlap: generation 4 has been started before generation 1 is
// awaited.
constexpr int inFlight = 4;

app::OrderStat record(const QString &id)
{
    // Twelve copies of this line go into each record, which makes the file large enough for a
    // rewrite to take time.
    engine::Row line;
    line.code = QStringLiteral("D1001");
    line.name = QStringLiteral("Νερό 0,5 λίτρα");
    line.qty = QStringLiteral("2");
    line.unit = QStringLiteral("ΚΙΒ");
    line.score = 100;
    return app::OrderStat::of(id, QDateTime::currentDateTime(), QStringLiteral("Κάβα"), QStringLiteral("30.0123"), {},
                              QStringLiteral("Email"), QStringLiteral("sent"), QList<engine::Row>(12, line), {});
}

QCoro::Task<> writeForever(QString folder)
{
    static app::StatsFile file;
    platform::Json base = platform::Json::array();
    for (int k = 0; k < 2000; ++k)
        base.push_back(record(QStringLiteral("base-%1").arg(k)).toJson());
    QDir().mkpath(folder);
    // The base records must be on disk before the first recording starts, because the recordings
    // add to this file.
    platform::writeFileAtomically(app::StatsFile::path(folder), platform::encodeJson(base));
    std::deque<std::pair<int, QCoro::Task<bool>>> recordings;
    for (int generation = 1;; ++generation) {
        recordings.emplace_back(generation, file.record(folder, record(QStringLiteral("gen-%1").arg(generation))));
        if (recordings.size() < inFlight)
            continue;
        // Awaiting the oldest recording first keeps the acknowledgements in generation order,
        // although up to three later ones are still running.
        const bool written = co_await std::move(recordings.front().second);
        if (!written)
            std::abort();
        // A generation is acknowledged only after its recording returned true. A failed one aborts
        // the child above, so it is never reported as kept.
        crashtest::acknowledge(recordings.front().first);
        recordings.pop_front();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    return crashtest::runWriter(argc, argv, writeForever);
}
