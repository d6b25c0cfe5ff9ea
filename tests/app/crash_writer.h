#pragma once

// The writer side of the crash tests (kill_harness.h).
#include <QString>

#include <QCoroTask>
#include <functional>

namespace crashtest {

// The writer's main: takes the folder from the command line, makes it the
// application-support folder and runs writeForever on the event loop.
int runWriter(int argc, char **argv, std::function<QCoro::Task<>(QString folder)> writeForever);

// Tells the test that the write of this generation is done.
void acknowledge(int generation);

}  // namespace crashtest
