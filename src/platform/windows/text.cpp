/*
 * Converts text between UTF-8 and the UTF-16 that Windows calls take, and readies paths for those
 * calls. Both conversions measure first, then fill a string of that size. system_path widens a
 * path, has full_path resolve it, and goes back through UTF-8 for path::verbatim only when the
 * result is long.
 */
#include "platform/windows/text.h"

#include <windows.h>

#include "common/path.h"

namespace rompack::windows_text {

std::wstring to_wide(std::string_view utf8) {
    // The system call reports a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::optional<wchar_t> unpaired_surrogate(std::wstring_view wide) {
    for (std::size_t k = 0; k < wide.size(); ++k) {
        const wchar_t c = wide[k];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // The bound on k + 1 makes a high surrogate at the very end count as unpaired.
        if (high && k + 1 < wide.size() && wide[k + 1] >= 0xDC00 && wide[k + 1] <= 0xDFFF) {
            ++k;  // a pair
        } else if (high || low) {
            return c;
        }
    }
    return std::nullopt;
}

std::optional<std::wstring> full_path(const std::wstring& wide) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) {
            return std::nullopt;
        }
        // On success the length leaves out the closing NUL; when the buffer is too small it counts
        // it. A path of 300 characters gives 301, then 300 in a buffer of 301.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

std::wstring system_path(std::string_view utf8) {
    // MAX_PATH less the 12 characters that CreateDirectoryW keeps for an 8.3 name.
    constexpr std::size_t legacy_limit = 248;
    std::wstring wide = to_wide(utf8);
    if (wide.empty() || wide.find(L'\0') != std::wstring::npos) {
        return wide;
    }
    // The whole path is measured, as a short relative name may lie in a deep folder.
    const std::optional<std::wstring> full = full_path(wide);
    // Where the system cannot make it whole, the call that uses it says what is wrong.
    if (!full || full->size() < legacy_limit) {
        return wide;
    }
    return to_wide(path::verbatim(to_utf8(*full)));
}

}  // namespace rompack::windows_text
