#pragma once

// Stand-ins for the desktop window's timer and alert sound.
#include "ui/desktop/desktop_home_rules_p.h"

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Hands its tick to the test, which ticks by hand.
class ManualTicker final : public ui::Ticker {
public:
    explicit ManualTicker(std::function<void()> *tick) : m_tick(tick) {}
    void start(std::chrono::milliseconds every, std::function<void()> tick) override
    {
        EXPECT_EQ(every, std::chrono::milliseconds(ui::refreshEvery));
        *m_tick = std::move(tick);
    }

private:
    std::function<void()> *m_tick;
};

class CountedSound final : public ui::AlertSound {
public:
    void play() override { ++played; }
    int played = 0;
};

}  // namespace testsupport
