#pragma once

#include "app/storage/storage.h"
#include "platform/folders.h"

#include "tests/support/coro.h"
#include "tests/support/secret_stores.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A storage over folders of the test's own, opened like the program opens it.
struct StorageTest : testing::Test {
    StorageTest()
    {
        platform::overrideFolders(platform::Folders{supportDir(), root.filePath(QStringLiteral("documents")),
                                                    root.filePath(QStringLiteral("temp"))});
    }
    ~StorageTest() override { platform::overrideFolders(std::nullopt); }

    QString supportDir() const { return root.filePath(QStringLiteral("support")); }

    // A fresh storage over the same folders, as after a restart.
    std::unique_ptr<app::Storage>
    open(std::unique_ptr<platform::SecretStore> secrets = std::make_unique<testsupport::MemorySecretStore>())
    {
        auto storage = std::make_unique<app::Storage>(std::move(secrets));
        testsupport::runTask(storage->init());
        return storage;
    }

    QTemporaryDir root;
};
