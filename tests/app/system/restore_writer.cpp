// Restores two backups in turn without end until it is killed: the restore
// crash test's child. Every document and file repeats the generation of its
// backup throughout, so a torn one, or documents of two backups side by side,
// show.
#include "app/storage/storage.h"
#include "app/system/backup_record_p.h"

#include "tests/app/crash_writer.h"
#include "tests/app/system/restore_contents.h"
#include "tests/support/secret_stores.h"

#include <memory>

namespace {

QCoro::Task<> restoreForever(QString)
{
    static app::Storage storage(std::make_unique<testsupport::MemorySecretStore>());
    co_await storage.init();
    for (int generation = 1;; ++generation) {
        co_await app::writeRestore(storage, restoretest::restoreOfGeneration(generation));
        crashtest::acknowledge(generation);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    return crashtest::runWriter(argc, argv, restoreForever);
}
