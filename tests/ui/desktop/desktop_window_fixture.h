#pragma once

// The main window of the desktop over a started state, with a clock, a ticker
// and an alert sound the test drives.
#include "tests/support/fixed_clock.h"
#include "tests/ui/desktop/refresh_doubles.h"
#include "tests/ui/screen_fixture.h"
#include "ui/desktop/desktop_home.h"

#include <QTest>

#include <functional>
#include <memory>

namespace testsupport {

class DesktopWindowTest : public StateScreenTest {
protected:
    void SetUp() override
    {
        StateScreenTest::SetUp();
        state.services().clock = &m_clock;
        start({});
    }
    void TearDown() override
    {
        m_home.reset();
        StateScreenTest::TearDown();
    }

    // The timers of the window made on first use; a test may hold more of them.
    virtual ui::DesktopHome::Timing timing() { return {std::make_unique<ManualTicker>(&m_tick), &m_sound}; }

    // The window at its first size, made on first use.
    ui::DesktopHome &home()
    {
        if (!m_home) {
            m_home = std::make_unique<ui::DesktopHome>(state, timing());
            m_home->setAttribute(Qt::WA_DontShowOnScreen);
            m_home->resize(1440, 900);
            m_home->show();
        }
        return *m_home;
    }
    // Lets the window hear of the changes made to the state.
    void settle() { testsupport::settle(state); }

    FixedClock m_clock{QDateTime::currentDateTime(), QTimeZone::systemTimeZone()};
    CountedSound m_sound;
    std::function<void()> m_tick;
    std::unique_ptr<ui::DesktopHome> m_home;
};

}  // namespace testsupport
