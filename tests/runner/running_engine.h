#pragma once

// An engine of the UI host running a quiet stand-in application inside the test
// program, for tests of the host and of the plug-ins' services.
#include "runner/plugin_registrant.h"
#include "runner/ui_host/host_api.h"

class RunningEngine {
public:
    RunningEngine()
    {
        const UiHostEngineProperties properties{nullptr, nullptr, TEST_APP_RECORDER, nullptr, 0, nullptr};
        engine_ = UiHostEngineCreate(&properties);
        started_ = UiHostEngineRun(engine_);
    }
    ~RunningEngine() { UiHostEngineDestroy(engine_); }

    RunningEngine(const RunningEngine &) = delete;
    RunningEngine &operator=(const RunningEngine &) = delete;

    UiHostEngineRef get() const { return engine_; }
    bool started() const { return started_; }
    void registerPlugins() { runner::RegisterAllPlugins(engine_); }

private:
    UiHostEngineRef engine_ = nullptr;
    bool started_ = false;
};
