// The resources of Brevanto.exe, read back as Windows reads them.
#include "probe_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens the built executable as data for each test. The version block is read by a separate route,
// from the file's path, and only by the test that calls readVersion().
class Resources : public testing::Test {
protected:
    void SetUp() override
    {
        // These flags map the file for its resources only: none of its code runs and its imports
        // are not loaded.
        m_module =
            LoadLibraryExW(m_program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_TRUE(m_module);
    }
    void TearDown() override { FreeLibrary(m_module); }

    // The bytes belong to the mapped module, so they are copied before TearDown() releases it. A
    // missing resource gives an empty string, which the tests' searches and size checks then
    // reject.
    std::string resource(WORD id, LPCWSTR type) const
    {
        HRSRC found = FindResourceW(m_module, MAKEINTRESOURCEW(id), type);
        if (!found)
            return {};
        const auto *bytes = static_cast<const char *>(LockResource(LoadResource(m_module, found)));
        return std::string(bytes, SizeofResource(m_module, found));
    }

    std::wstring versionString(const std::wstring &name) const
    {
        std::wstring path = L"\\StringFileInfo\\040904b0\\" + name;
        void *value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(m_version.data(), path.c_str(), &value, &length) || length == 0)
            return {};
        // For strings the length counts the closing null: "Brevanto" is reported as 9 and returned
        // as 8 characters.
        return std::wstring(static_cast<const wchar_t *>(value), length - 1);
    }

    // Must run before versionString(), which searches the buffer filled here. A size of 0 means
    // that the file has no readable version block.
    void readVersion()
    {
        DWORD unused = 0;
        m_version.resize(GetFileVersionInfoSizeW(m_program.c_str(), &unused));
        ASSERT_FALSE(m_version.empty());
        ASSERT_TRUE(GetFileVersionInfoW(m_program.c_str(), 0, static_cast<DWORD>(m_version.size()), m_version.data()));
    }

    const std::wstring m_program = probe::programFolder() + L"\\Brevanto.exe";
    HMODULE m_module = nullptr;
    std::string m_version;
};

TEST_F(Resources, ManifestAsksForNoElevationPerMonitorDpiAndWindows10And11)
{
    // 1 is the resource number under which Windows looks for a program's own manifest.
    const std::string manifest = resource(1, RT_MANIFEST);
    for (const char *part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2</dpiAwareness>",
                             "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>"})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

TEST_F(Resources, IconGroup101HoldsThirteenImages)
{
    const std::string group = resource(101, RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    // The group's header: reserved, type 1 (icons), number of images.
    EXPECT_EQ(static_cast<unsigned char>(group[2]), 1);
    // The count is stored low byte first: 13 and 0 give 13 | 0 << 8. The casts keep bytes above
    // 127 from turning negative.
    EXPECT_EQ(static_cast<unsigned char>(group[4]) | static_cast<unsigned char>(group[5]) << 8, 13);
}

TEST_F(Resources, VersionBlockNamesTheProgramAndItsVersion)
{
    readVersion();
    EXPECT_EQ(versionString(L"OriginalFilename"), L"Brevanto.exe");
    for (const wchar_t *name : {L"ProductName", L"FileDescription", L"InternalName"})
        EXPECT_EQ(versionString(name), L"Brevanto") << name;
    for (const wchar_t *name : {L"FileVersion", L"ProductVersion"})
        EXPECT_EQ(versionString(name), L"1.4.11+10411") << name;
    EXPECT_FALSE(versionString(L"CompanyName").empty());

    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    // The pointer leads into m_version, so it is valid only while that buffer is unchanged.
    ASSERT_TRUE(VerQueryValueW(m_version.data(), L"\\", reinterpret_cast<void **>(&fixed), &length));
    // Each DWORD packs two 16-bit numbers. 1.4 becomes 1 * 65536 + 4 = 65540, and 11 with build
    // 10411 becomes 731307, matching the text "1.4.11+10411".
    EXPECT_EQ(fixed->dwFileVersionMS, DWORD(1 << 16 | 4));
    EXPECT_EQ(fixed->dwFileVersionLS, DWORD(11 << 16 | 10411));
    EXPECT_EQ(fixed->dwProductVersionLS, DWORD(11 << 16 | 10411));
}

}  // namespace
