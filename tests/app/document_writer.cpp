// Writes documents without end until it is killed: the crash test's child. Every
// document is big enough to span many database pages and repeats its generation
// throughout, so a torn one shows. Prints each generation once its write is done.
#include "app/storage.h"
#include "platform/folders.h"

#include "tests/support/secret_stores.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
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

QCoro::Task<> writeForever(app::Storage *storage)
{
    co_await storage->init();
    std::deque<std::pair<int, QCoro::Task<>>> writes;
    for (int generation = 1;; ++generation) {
        writes.emplace_back(generation,
                            storage->writeJson(QStringLiteral("doc%1").arg(generation % 5), document(generation)));
        if (writes.size() < inFlight)
            continue;
        co_await std::move(writes.front().second);
        std::printf("%d\n", writes.front().first);
        std::fflush(stdout);
        writes.pop_front();
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    platform::overrideFolders(platform::Folders{QString::fromLocal8Bit(argv[1]), {}, {}});
    app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
    QTimer::singleShot(0, [&storage] { writeForever(&storage); });
    return application.exec();
}
