// Entry of test programs that show widgets: a QApplication, offscreen unless the
// environment asks for another platform.
#include "tests/support/test_environment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testsupport::prepareTestEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // A screen destroyed with a test's fixture still resolves its awaited
    // answer, and the awaiting coroutine resumes on a later turn of the loop:
    // give it those turns, so that none is left suspended when the program ends.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    return result;
}
