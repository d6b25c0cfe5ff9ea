/*
 * Opening the remote help tool hands one URI to explorer where the system counts as Windows, and
 * raises an AppError in Greek elsewhere. Fake programs record the arguments or refuse to start.
 */
#include "app/system/desktop_programs.h"

#include "platform/errors.h"
#include "platform/system_kind.h"
#include "tests/support/fake_programs.h"

#include <gtest/gtest.h>

namespace {

TEST(QuickAssist, StartsOnWindowsAndIsAGreekErrorElsewhere)
{
    testsupport::FakePrograms programs;
    programs.addRecorder(QStringLiteral("explorer"));
    platform::overrideOnWindows(true);
    app::openQuickAssist();
    EXPECT_EQ(programs.awaitRecordedArguments(QStringLiteral("explorer")),
              QStringList{QStringLiteral("ms-quick-assist:")});

    programs.addUnstartable(QStringLiteral("explorer"));
    EXPECT_NO_THROW(app::openQuickAssist()) << "a failure to start is not reported";

    platform::overrideOnWindows(false);
    try {
        app::openQuickAssist();
        ADD_FAILURE() << "no failure";
    } catch (const platform::AppError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Η απομακρυσμένη βοήθεια δεν είναι διαθέσιμη σε αυτό το σύστημα."));
    }
    // The override outlives the test body, so it is cleared here for the tests that follow.
    platform::overrideOnWindows(std::nullopt);
}

}  // namespace
