#pragma once

#include <QByteArray>
#include <QtGlobal>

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
}

}  // namespace testsupport
