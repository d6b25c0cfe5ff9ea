#pragma once

#include "app/app_state.h"
#include "platform/folders.h"

#include "tests/support/coro.h"
#include "tests/support/secret_stores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// States over a support folder of the test's own; a second start sees what the
// first one stored.
class StartedStateTest : public testing::Test {
protected:
    void SetUp() override { platform::overrideFolders(platform::Folders{m_dir.path(), m_dir.path(), m_dir.path()}); }
    void TearDown() override { platform::overrideFolders(std::nullopt); }

    std::unique_ptr<app::AppState> start()
    {
        auto state = std::make_unique<app::AppState>(std::make_unique<testsupport::MemorySecretStore>());
        testsupport::runTask(state->init());
        return state;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};
