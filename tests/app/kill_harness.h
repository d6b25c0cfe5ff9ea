#pragma once

// Crash tests run a writer program that writes without end and prints each
// generation once its write is done; the test kills it with SIGKILL part-way and
// then checks what it left on disk.
#include <QString>

#include <chrono>

namespace crashtest {

// Starts the writer on the folder, waits until it has acknowledged the given
// number of writes (or two minutes have passed), kills it with SIGKILL the extra time later, and returns the
// last generation it acknowledged.
int killWriterMidStream(const QString &writer, const QString &folder, int acknowledgements,
                        std::chrono::milliseconds extra);

}  // namespace crashtest
