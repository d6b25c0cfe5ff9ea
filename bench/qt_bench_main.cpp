#include <QCoreApplication>

#include <benchmark/benchmark.h>

// For benchmarks whose work awaits workers or sockets on an event loop.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
