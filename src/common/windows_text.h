#pragma once

#include <string>
#include <string_view>

// UTF-8, the text of this program, to and from UTF-16, the text of the
// Windows API. Windows builds only.
namespace rompack::windows_text {

// The UTF-16 form of UTF-8 text; bytes that are not UTF-8 become U+FFFD.
std::wstring to_wide(std::string_view utf8);

// The UTF-8 form of UTF-16 text; unpaired surrogates become U+FFFD.
std::string to_utf8(std::wstring_view wide);

}  // namespace rompack::windows_text
