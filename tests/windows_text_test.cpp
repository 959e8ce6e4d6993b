/*
 * Checks how system_path turns UTF-8 paths into wide ones for Windows: short paths keep their
 * spelling, while long ones are made full and get the verbatim prefix.
 */
#include "platform/windows/text.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace rompack::windows_text {
namespace {

// The working folder's full path, as the system gives it.
std::wstring working_folder() {
    // The call returns the length without the closing NUL, so the resize cuts the buffer to the
    // path itself.
    std::wstring folder(32768, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

TEST(SystemPath, LongPathsGoVerbatimAndOthersAsWritten) {
    // With "C:\roms\" in front this makes 258 characters. Used alone it is a relative name, so its
    // expected path is built from the working folder.
    const std::string long_name(250, 'x');
    const std::wstring wide_long_name(250, L'x');
    const std::wstring cwd = working_folder();
    struct Row {
        std::string path;
        std::wstring expected;
    };
    const Row rows[] = {
        {"C:\\roms\\list.txt", L"C:\\roms\\list.txt"},
        {"roms/list.txt", L"roms/list.txt"},
        {"J\xc3\xb6rg\\A.COM", L"J\u00f6rg\\A.COM"},
        {"", L""},
        {"C:\\roms\\" + long_name, L"\\\\?\\C:\\roms\\" + wide_long_name},
        // Made full first: separators, "." and ".." as the system reads them.
        {"C:/roms/./old/../" + long_name, L"\\\\?\\C:\\roms\\" + wide_long_name},
        {"\\\\srv\\share\\" + long_name, L"\\\\?\\UNC\\srv\\share\\" + wide_long_name},
        {"\\\\?\\C:\\roms\\" + long_name, L"\\\\?\\C:\\roms\\" + wide_long_name},
        {long_name, L"\\\\?\\" + cwd + (cwd.back() == L'\\' ? L"" : L"\\") + wide_long_name},
    };
    for (const Row& row : rows) {
        EXPECT_TRUE(system_path(row.path) == row.expected) << "'" << row.path << "'";
    }
}

}  // namespace
}  // namespace rompack::windows_text
