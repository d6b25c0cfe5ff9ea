// Writes documents without end until it is killed: the crash test's child. Every
// document is big enough to span many database pages and repeats its generation
// throughout, so a torn one shows.
#include "app/storage/storage.h"

#include "tests/app/crash_writer.h"
#include "tests/support/secret_stores.h"

#include <deque>
#include <memory>
#include <utility>

namespace {

constexpr int inFlight = 8;

platform::Json document(int generation)
{
    return platform::Json{
        {"gen", generation}, {"payload", platform::Json(std::vector<int>(20000, generation))}, {"tail", generation}};
}

QCoro::Task<> writeForever(QString)
{
    static app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
    co_await storage.init();
    std::deque<std::pair<int, QCoro::Task<>>> writes;
    for (int generation = 1;; ++generation) {
        writes.emplace_back(generation,
                            storage.writeJson(QStringLiteral("doc%1").arg(generation % 5), document(generation)));
        if (writes.size() < inFlight)
            continue;
        co_await std::move(writes.front().second);
        crashtest::acknowledge(writes.front().first);
        writes.pop_front();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    return crashtest::runWriter(argc, argv, writeForever);
}
