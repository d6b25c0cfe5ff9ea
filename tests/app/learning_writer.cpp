// Learns corrections without end until it is killed: the learning crash test's
// child. The memory starts with base lines, so that every write of it takes a
// while; a few corrections are under way at a time, as a clerk confirming rows
// quickly leaves them, and each one is acknowledged once the state says it is
// learned.
#include "app/app_state.h"
#include "engine/learned_store_json.h"

#include "tests/app/crash_writer.h"
#include "tests/support/secret_stores.h"

#include <deque>
#include <memory>
#include <utility>

namespace {

constexpr int baseLines = 20000;
constexpr int inFlight = 3;

QCoro::Task<> learnForever(QString)
{
    {
        app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
        co_await storage.init();
        engine::Store base;
        for (int k = 0; k < baseLines; ++k)
            base.learn({}, QStringLiteral("ΒΑΣΗ %1").arg(k), QStringLiteral("B%1").arg(k));
        const platform::Json settings = {{"demo", false}};
        QCoro::Task<> seeding =
            storage.writeJsons({{QStringLiteral("settings"), settings},
                                {QStringLiteral("learned"), engine::learnedToJson(base.learned())}});
        co_await std::move(seeding);
    }
    static app::AppState state(app::StateServices{.secretStore = std::make_unique<testsupport::MemorySecretStore>()});
    QCoro::Task<> starting = state.init();
    co_await std::move(starting);
    std::deque<std::pair<int, QCoro::Task<>>> corrections;
    for (int generation = 1;; ++generation) {
        engine::Row row;
        row.src = QStringLiteral("ΔΙΟΡΘΩΣΗ %1").arg(generation);
        row.code = QStringLiteral("C%1").arg(generation);
        corrections.emplace_back(generation, state.learn(app::Order(), row));
        if (corrections.size() < inFlight)
            continue;
        co_await std::move(corrections.front().second);
        crashtest::acknowledge(corrections.front().first);
        corrections.pop_front();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    return crashtest::runWriter(argc, argv, learnForever);
}
