/*
 * Runs an endless write coroutine on a Qt event loop for one folder and reports finished writes as
 * lines on stdout.
 */
#include "tests/app/crash_writer.h"

#include "platform/folders.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

namespace crashtest {

int runWriter(int argc, char **argv, std::function<QCoro::Task<>(QString folder)> writeForever)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    platform::overrideFolders(platform::Folders{folder, {}, {}});
    QTimer::singleShot(0, [&writeForever, folder] { writeForever(folder); });
    return application.exec();
}

void acknowledge(int generation)
{
    std::printf("%d\n", generation);
    // Stdout into a pipe is buffered in blocks, so without the flush a kill would swallow numbers
    // already printed.
    std::fflush(stdout);
}

}  // namespace crashtest
