#include "platform/folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct FolderOverride : testing::Test {
    ~FolderOverride() override { platform::overrideFolders(std::nullopt); }
    QTemporaryDir root;
};

}  // namespace

TEST_F(FolderOverride, StandsInForTheSystemsFolders)
{
    const QString support = root.filePath(u"support/Brevanto"_s);
    platform::overrideFolders(platform::Folders{support, std::nullopt, root.path()});
    EXPECT_EQ(platform::appSupportDir(), support);
    EXPECT_TRUE(QDir(support).exists()) << "the support folder is created";
    EXPECT_EQ(platform::documentsDir(), std::nullopt);
    EXPECT_EQ(platform::tempDir(), root.path());

    platform::overrideFolders(platform::Folders{});
    EXPECT_EQ(platform::appSupportDir(), std::nullopt);
}

TEST_F(FolderOverride, SupportFolderThatCannotBeCreatedIsNone)
{
    QFile blocker(root.filePath(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    platform::overrideFolders(platform::Folders{root.filePath(u"file/support"_s), {}, {}});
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
