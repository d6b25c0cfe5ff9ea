// A screen destroyed with a test's fixture still resolves its awaited answer,
// and the awaiting coroutine resumes on a later turn of the loop: give it those
// turns after each test, so that none is left suspended when the program ends.
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

class ResumeAfterEachTest final : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo &) override
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    }
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new ResumeAfterEachTest);
    return true;
}();

}  // namespace
