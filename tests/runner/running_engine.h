#pragma once

// An engine of the UI host running a quiet stand-in application inside the test
// program, for tests of the host and of the plug-ins' services.
#include "runner/plugin_registrant.h"
#include "host_api/host_api.h"

class RunningEngine {
public:
    RunningEngine()
    {
        const UiHostEngineProperties properties{nullptr, nullptr, TEST_APP_RECORDER, nullptr, 0, nullptr};
        m_engine = UiHostEngineCreate(&properties);
        m_started = UiHostEngineRun(m_engine);
    }
    ~RunningEngine() { UiHostEngineDestroy(m_engine); }

    RunningEngine(const RunningEngine &) = delete;
    RunningEngine &operator=(const RunningEngine &) = delete;

    UiHostEngineRef get() const { return m_engine; }
    bool started() const { return m_started; }
    void registerPlugins() { runner::RegisterAllPlugins(m_engine); }

private:
    UiHostEngineRef m_engine = nullptr;
    bool m_started = false;
};
