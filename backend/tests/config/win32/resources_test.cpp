/*
 * Windows-only checks on the test executable's own embedded resources. The version block is read
 * once into a buffer and queried by path, and both its strings and its fixed numeric version must
 * match the identity constants. The manifest is read straight from the module's resource table and
 * must ask for version 6 of the common controls. The test then confirms that the process's
 * activation context actually loads that version of comctl32.dll.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "config/identity.h"
#include "platform/utf.h"

namespace nivolet::config {
namespace {

std::wstring own_path() {
    // A null module names the running executable, so the test inspects its own resources; the
    // buffer is trimmed to the length written.
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return path;
}

std::wstring version_string(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    // The query path names one fixed string table inside StringFileInfo, followed by the value's
    // name.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    // A missing name and an empty value both give an empty string, which then fails the
    // comparison.
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(WindowsResourcesTest, TheExecutableCarriesItsVersionResource) {
    const auto path = own_path();
    DWORD ignored = 0;
    // A zero size means the executable carries no version resource.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
    // kVersion is widened one char at a time, which matches the stored text only while it is
    // ASCII.
    const std::wstring version(kVersion.begin(), kVersion.end());
    EXPECT_EQ(version_string(block, L"ProductName"), L"Nivolet");
    EXPECT_EQ(version_string(block, L"FileDescription"), L"Nivolet");
    EXPECT_EQ(version_string(block, L"CompanyName"), L"morvelworks");
    EXPECT_EQ(version_string(block, L"FileVersion"), version);
    EXPECT_EQ(version_string(block, L"ProductVersion"), version);

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path returns VS_FIXEDFILEINFO. Major and minor sit in the high and low words of
    // dwFileVersionMS, and patch in the high word of dwFileVersionLS.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), static_cast<WORD>(kVersionMajor));
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), static_cast<WORD>(kVersionMinor));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), static_cast<WORD>(kVersionPatch));
}

TEST(WindowsResourcesTest, TheManifestBringsTheVersionSixCommonControls) {
    // Resource type 24 is RT_MANIFEST, and id 1 is the manifest used for the process itself.
    HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, manifest)));
    // The resource data has no terminator, so the size from SizeofResource bounds the text.
    const std::string text(bytes, SizeofResource(nullptr, manifest));
    EXPECT_NE(text.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(text.find("version=\"6.0.0.0\""), std::string::npos);

    // The process's activation context redirects comctl32.dll to the side-by-side version 6 assembly.
    ACTCTX_SECTION_KEYED_DATA redirect{};
    redirect.cbSize = sizeof redirect;
    // Success shows that the active context carries a redirection entry for comctl32.dll.
    EXPECT_TRUE(FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                         L"comctl32.dll", &redirect));
    HMODULE controls = LoadLibraryW(L"comctl32.dll");
    ASSERT_NE(controls, nullptr);
    std::wstring loaded(MAX_PATH, L'\0');
    loaded.resize(GetModuleFileNameW(controls, loaded.data(), static_cast<DWORD>(loaded.size())));
    // Lowercased so the check ignores how the side-by-side folder name is capitalised.
    for (auto& c : loaded) c = static_cast<wchar_t>(towlower(c));
    EXPECT_NE(loaded.find(L"common-controls"), std::wstring::npos)
        << platform::utf16_to_utf8_lossy(std::u16string(loaded.begin(), loaded.end()));
    FreeLibrary(controls);
}

}  // namespace
}  // namespace nivolet::config
