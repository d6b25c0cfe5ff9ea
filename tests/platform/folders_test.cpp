/*
 * Checks that an override replaces the system's folders, that a folder may be missing, and that
 * the real folders are absolute paths. The override outlives the call that sets it, so the fixture
 * takes it back after each of its tests.
 */
#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct FolderOverride : testing::Test {
    // Runs before root is destroyed, so no override is left pointing into a deleted directory.
    ~FolderOverride() override { platform::overrideFolders(std::nullopt); }
    QTemporaryDir root;
};

}  // namespace

TEST_F(FolderOverride, StandsInForTheSystemsFolders)
{
    const QString support = root.filePath(QStringLiteral("support/Brevanto"));
    platform::overrideFolders(platform::Folders{support, std::nullopt, root.path()});
    EXPECT_EQ(platform::appSupportDir(), support);
    EXPECT_TRUE(QDir(support).exists()) << "the support folder is created";
    EXPECT_EQ(platform::documentsDir(), std::nullopt);
    EXPECT_EQ(platform::tempDir(), root.path());

    // Empty Folders still override: they mean no folder at all, whereas std::nullopt brings the
    // system's own back.
    platform::overrideFolders(platform::Folders{});
    EXPECT_EQ(platform::appSupportDir(), std::nullopt);
}

TEST_F(FolderOverride, SupportFolderThatCannotBeCreatedIsNone)
{
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // A regular file stands where the parent directory would have to be, so creation fails.
    platform::overrideFolders(platform::Folders{root.filePath(QStringLiteral("file/support")), {}, {}});
    EXPECT_EQ(platform::appSupportDir(), std::nullopt);
}

TEST(Folders, SystemFoldersAreAbsolute)
{
    const std::optional<QString> temp = platform::tempDir();
    ASSERT_TRUE(temp);
    EXPECT_TRUE(QDir::isAbsolutePath(*temp));
    if (const std::optional<QString> documents = platform::documentsDir()) {
        EXPECT_TRUE(QDir::isAbsolutePath(*documents));
    }
}
