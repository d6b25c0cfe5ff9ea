/*
 * Starts programs that are left to run by themselves and checks what they were given. One script
 * passes its arguments and two environment variables on to a recorder, whose record the test waits
 * for. The other test tells a program that is not there from one that is there but cannot start.
 */
#include "platform/child_process.h"

#include "tests/support/fake_programs.h"

#include <gtest/gtest.h>

namespace {

TEST(DetachedProcess, StartsWithItsArgumentsAndTheAddedEnvironment)
{
    testsupport::FakePrograms programs;
    programs.addRecorder(QStringLiteral("record"));
    // EXTRA is the added variable and HOME an inherited one, so the record shows that additions
    // extend the environment and do not replace it.
    programs.add(QStringLiteral("server"), "exec record \"$@\" \"$EXTRA\" \"$HOME\"\n");
    platform::startDetached({QStringLiteral("server"),
                             {QStringLiteral("serve"), QStringLiteral("a b; $(id)")},
                             {{QStringLiteral("EXTRA"), QStringLiteral("1")}}});
    // A detached program gives no result to await, so the test has to wait for the record to
    // appear.
    EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("record")),
              (QStringList{QStringLiteral("serve"), QStringLiteral("a b; $(id)"), QStringLiteral("1"),
                           qEnvironmentVariable("HOME")}));
}

TEST(DetachedProcess, AMissingOrBrokenProgramFails)
{
    testsupport::FakePrograms programs;
    EXPECT_THROW(platform::startDetached({QStringLiteral("no-such-program-here"), {}, {}}), platform::ProgramMissing);

    programs.addUnstartable(QStringLiteral("broken"));
    try {
        platform::startDetached({QStringLiteral("broken"), {}, {}});
        FAIL() << "no failure";
    } catch (const platform::ProgramMissing &) {
        // Must come before the AppError handler, so that a broken program reported as missing
        // fails the test.
        FAIL() << "it is there";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Το πρόγραμμα δεν μπόρεσε να ξεκινήσει."));
    }
}

}  // namespace
