#pragma once

#include <optional>
#include <string>
#include <string_view>

// UTF-8, the text of this program, to and from UTF-16, the text of the
// Windows API. Windows builds only.
namespace rompack::windows_text {

// The UTF-16 form of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::wstring to_wide(std::string_view utf8);

// The UTF-8 form of UTF-16 text; unpaired surrogates become U+FFFD.
[[nodiscard]] std::string to_utf8(std::wstring_view wide);

// The first unpaired surrogate of UTF-16 text, which no UTF-8 text holds:
// a name that holds one names no file that UTF-8 can name. Nothing for
// valid UTF-16.
[[nodiscard]] std::optional<wchar_t> unpaired_surrogate(std::wstring_view wide);

// The path as Windows makes it whole before it opens it (GetFullPathNameW):
// from the working folder, with "." and ".." applied and trailing dots and
// spaces dropped; nothing when the system cannot.
[[nodiscard]] std::optional<std::wstring> full_path(const std::wstring& wide);

// The UTF-16 form of a path for the system's file calls. A path whose full
// form reaches the old limit of those calls (260 characters, 248 for a
// folder) goes in the verbatim full form ("\\?\C:\..."), which has no
// limit, whether or not the system honours the program's longPathAware
// manifest; any other goes as written.
[[nodiscard]] std::wstring system_path(std::string_view utf8);

}  // namespace rompack::windows_text
