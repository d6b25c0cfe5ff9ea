#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <openssl/crypto.h>

namespace testsupport {

// What every test program needs to find, set before Qt starts so that it does
// not depend on how the program was started (ctest, by hand, in a debugger):
// the offscreen platform, the source folder (fixtures) and the artefact folder
// (screenshots).
inline void prepareTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    if (qEnvironmentVariableIsEmpty("BREVANTO_SOURCE_DIR"))
        qputenv("BREVANTO_SOURCE_DIR", QByteArray(BREVANTO_SOURCE_DIR));
    if (qEnvironmentVariableIsEmpty("BREVANTO_ARTIFACTS"))
        qputenv("BREVANTO_ARTIFACTS", QByteArray(BREVANTO_ARTIFACTS));
    // Qt's worker threads are detached and may still be ending, their OpenSSL
    // state not yet freed, when the program exits. OpenSSL's own exit handler
    // would delete the keys that free it, and the leak checker would then count
    // that state as lost; without the handler the thread frees it as it ends.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

}  // namespace testsupport
