#pragma once

#include "app/app_state.h"
#include "platform/folders.h"

#include "tests/support/coro.h"
#include "tests/support/secret_stores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// States over a support folder of the test's own; a second start sees what the
// first one stored.
class StartedStateTest : public testing::Test {
protected:
    void SetUp() override { platform::overrideFolders(platform::Folders{m_dir.path(), m_dir.path(), m_dir.path()}); }
    void TearDown() override { platform::overrideFolders(std::nullopt); }

    // Over secrets of its own unless the services give a store.
    std::unique_ptr<app::AppState> start(app::StateServices services = {})
    {
        if (!services.secretStore)
            services.secretStore = std::make_unique<testsupport::MemorySecretStore>();
        auto state = std::make_unique<app::AppState>(std::move(services));
        testsupport::runTask(state->init());
        return state;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The running state's storage, for the documents and files that operations
    // built elsewhere write into it while the state runs.
    static app::Storage &storageOf(app::AppState &state) { return const_cast<app::Storage &>(state.storage()); }

    // The state's settings with one change, saved as a screen saves them.
    static void changeSettings(app::AppState &state, const std::function<void(app::Settings &)> &change)
    {
        app::Settings settings = state.settings();
        change(settings);
        testsupport::runTask(state.saveSettings(std::move(settings)));
    }

    QTemporaryDir m_dir;
};
