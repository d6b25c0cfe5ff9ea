// Opens the documents of a support folder as the program does and reports what
// it found: the read-only test's child, which runs where the test cannot (on a
// read-only mount). Prints whether the store is read-only, the document
// "settings", and whether a change of it was written.
#include "app/storage/storage.h"
#include "platform/folders.h"

#include "tests/support/secret_stores.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace {

QCoro::Task<> report(app::Storage &storage)
{
    co_await storage.init();
    std::printf("read-only=%d\n", storage.readOnly() ? 1 : 0);
    std::printf("settings=%s\n", platform::encodeJson(storage.readJson(QStringLiteral("settings"))).constData());
    bool written = true;
    try {
        co_await storage.writeJson(QStringLiteral("settings"), platform::Json::object());
    } catch (const std::exception &) {
        written = false;
    }
    std::printf("written=%d\n", written ? 1 : 0);
    std::fflush(stdout);
    QCoreApplication::quit();
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    platform::overrideFolders(platform::Folders{QString::fromLocal8Bit(argv[1]), {}, {}});
    app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
    QTimer::singleShot(0, &application, [&storage] { report(storage); });
    return application.exec();
}
