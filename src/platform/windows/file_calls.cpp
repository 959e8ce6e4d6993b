// rand_s, the system's randomness, is declared only where this is defined first.
#define _CRT_RAND_S
#include <stdlib.h>

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "common/path.h"
#include "platform/file_calls.h"
#include "platform/windows/text.h"

// The Windows side of the file calls: wide-character API throughout, and the
// system's error codes turned into the errno values whose wording the POSIX
// side uses, so that both platforms print the same messages.
namespace rompack::file_system {

namespace {

// The errno value that says what each Windows error says, whose words both
// platforms print.
struct ErrorMeaning {
    DWORD code;
    int error;
};
constexpr ErrorMeaning error_meanings[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EACCES},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_INVALID_NAME, EINVAL},
    {ERROR_BAD_PATHNAME, EINVAL},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_PIPE_NOT_CONNECTED, EPIPE},
    // A link that leads to itself, or through too many others.
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_BUSY, EBUSY},
    {ERROR_PATH_BUSY, EBUSY},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM},
    {ERROR_DEV_NOT_EXIST, ENODEV},
    {ERROR_NOT_SUPPORTED, ENOTSUP},
    {ERROR_CALL_NOT_IMPLEMENTED, ENOTSUP},
    // The disk or the network failed under the read or the write.
    {ERROR_NOT_READY, EIO},
    {ERROR_CRC, EIO},
    {ERROR_SEEK, EIO},
    {ERROR_WRITE_FAULT, EIO},
    {ERROR_READ_FAULT, EIO},
    {ERROR_GEN_FAILURE, EIO},
    {ERROR_IO_DEVICE, EIO},
    {ERROR_NETNAME_DELETED, EIO},
    {ERROR_UNEXP_NET_ERR, EIO},
};

int errno_of(DWORD error) {
    for (const ErrorMeaning& meaning : error_meanings) {
        if (meaning.code == error) {
            return meaning.error;
        }
    }
    // No errno value says it: the system's own code, whose words own_reason
    // gives.
    return -static_cast<int>(error);
}

bool is_separator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// The names Windows keeps for devices, in any letter case and with any
// extension: CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, CONIN$, CONOUT$.
bool is_device_name(std::wstring_view component) {
    std::wstring stem(component.substr(0, component.find(L'.')));
    stem.erase(stem.find_last_not_of(L' ') + 1);
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
        stem == L"CONOUT$") {
        return true;
    }
    return stem.size() == 4 &&
           (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

// True for the root of a device path or a verbatim one that leads to
// something other than a folder on a drive, a share or a volume:
// "\\.\pipe\", "\\.\GLOBALROOT\", "\\.\COM1", "\\?\GLOBALROOT\", and a raw
// volume itself, a drive or volume with no separator after it ("\\.\D:",
// "\\?\D:", "\\?\Volume{...}"). Such a path opens a device, a pipe or an
// object of the system's own; "\\.\C:\", "\\?\C:\", "\\?\UNC\server\share\",
// "\\.\UNC\server\share\" and "\\?\Volume{...}\" name files.
// What a device or verbatim root names, in capitals ("PIPE" of "\\.\pipe\",
// "C:" of "\\?\C:\"); "" for any other root.
std::string named_by_prefix(std::string_view root) {
    if (root.size() < 4 || root[0] != '\\' || root[1] != '\\' ||
        (root[2] != '.' && root[2] != '?') || root[3] != '\\') {
        return "";
    }
    std::string first(root.substr(4, root.find('\\', 4) - 4));
    std::transform(first.begin(), first.end(), first.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
    return first;
}

bool is_device_root(std::string_view root) {
    const std::string first = named_by_prefix(root);
    if (first.empty()) {
        return false;
    }
    const bool drive = first.size() == 2 && first[1] == ':' && first[0] >= 'A' && first[0] <= 'Z';
    const bool volume = first.starts_with("VOLUME{");
    const bool folder = root.back() == '\\';
    return !(first == "UNC" || ((drive || volume) && folder));
}

// The path as Windows makes it whole before it opens it, in which the ".."
// of a device path ("\\.\D:\..\pipe") may climb past what its root named.
std::string made_whole(const std::string& utf8) {
    const std::optional<std::wstring> full = windows_text::full_path(windows_text::to_wide(utf8));
    return full ? windows_text::to_utf8(*full) : utf8;  // the call that opens it says why not
}

// Calls `visit` with each component of the wide path after its root.
template <typename Visit>
bool each_component_after_root(const std::string& utf8, Visit visit) {
    const std::string root = path::root(utf8);
    const std::wstring wide = windows_text::to_wide(std::string_view(utf8).substr(root.size()));
    const std::wstring_view rest = wide;
    std::size_t at = 0;
    while (at < rest.size()) {
        std::size_t end = at;
        while (end < rest.size() && !is_separator(rest[end])) {
            ++end;
        }
        if (!visit(rest.substr(at, end - at))) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

HANDLE open(const std::string& path, DWORD access, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(windows_text::system_path(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | flags, nullptr);
}

// 0, or the errno value of the failure.
int write_pieces(HANDLE handle, std::span<const ByteView> pieces) {
    for (const ByteView piece : pieces) {
        std::size_t done = 0;
        while (done < piece.size()) {
            const DWORD want =
                static_cast<DWORD>(std::min<std::size_t>(piece.size() - done, 1u << 30));
            DWORD wrote = 0;
            if (!WriteFile(handle, piece.data() + done, want, &wrote, nullptr)) {
                return errno_of(GetLastError());
            }
            if (wrote == 0) {
                return EIO;
            }
            done += wrote;
        }
    }
    return 0;
}

// The attributes of what is at `path` itself (a link not followed), or
// INVALID_FILE_ATTRIBUTES.
DWORD attributes_of(const std::string& path) {
    return GetFileAttributesW(windows_text::system_path(path).c_str());
}

bool is_folder_link(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

}  // namespace rompack::file_system

namespace rompack::file_system::platform {

namespace {

HANDLE handle_of(FileHandle file) {
    return reinterpret_cast<HANDLE>(file);
}

void identity_from(const BY_HANDLE_FILE_INFORMATION& information, std::uint64_t& volume,
                   std::uint64_t& number) {
    volume = information.dwVolumeSerialNumber;
    number =
        (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
}

int identity_of_handle(HANDLE handle, std::uint64_t& volume, std::uint64_t& number) {
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle, &information)) {
        return errno_of(GetLastError());
    }
    identity_from(information, volume, number);
    return 0;
}

}  // namespace

FileHandle standard_input() {
    return reinterpret_cast<FileHandle>(GetStdHandle(STD_INPUT_HANDLE));
}

FileHandle standard_output() {
    return reinterpret_cast<FileHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
}

namespace {

// What a path leads to, judged as Windows will open it: a device path with
// its ".." applied first.
enum class Leads { somewhere, to_a_pipe, to_a_device };

Leads where_it_leads(const std::string& utf8) {
    // "\??\" is the NT namespace's own root, which CreateFileW passes on as it
    // is: whatever follows it is the system's object, not a file's path.
    if (utf8.starts_with("\\??\\")) {
        return Leads::to_a_device;
    }
    const std::string root = path::root(utf8);
    const bool verbatim = root.starts_with("\\\\?\\");
    // As Windows resolves the name before it opens it: a device in any
    // spelling ("COM1:", "nul:.rom", "CON ", "AUX.") becomes "\\.\COM1".
    const std::string whole = verbatim ? utf8 : made_whole(utf8);
    const std::string whole_root = path::root(whole);
    if (is_device_root(whole_root)) {
        const bool pipe = named_by_prefix(whole_root) == "PIPE" && whole_root.back() == '\\';
        return pipe ? Leads::to_a_pipe : Leads::to_a_device;
    }
    // The names of the path as written, or, where its ".." climbs or its
    // root is a device path's, as made whole; not the working folder's.
    const std::string judged =
        !verbatim && (root.starts_with("\\\\.\\") || utf8.find("..") != std::string::npos) ? whole
                                                                                           : utf8;
    const bool named_device = !each_component_after_root(
        judged, [](std::wstring_view component) { return !is_device_name(component); });
    return named_device ? Leads::to_a_device : Leads::somewhere;
}

}  // namespace

bool names_a_device(const std::string& utf8) {
    return where_it_leads(utf8) == Leads::to_a_device;
}

// False when the path leads to a device or a pipe, or a component after the
// root holds a character that Windows file names cannot hold; the root
// ("C:", "\\server\share", "\\?\C:\") is otherwise the system's to judge.
bool can_name(const std::string& utf8) {
    if (where_it_leads(utf8) != Leads::somewhere) {
        return false;
    }
    return each_component_after_root(utf8, [](std::wstring_view component) {
        for (const wchar_t c : component) {
            if (c < 0x20 || c == L'<' || c == L'>' || c == L':' || c == L'"' || c == L'|' ||
                c == L'?' || c == L'*') {
                return false;
            }
        }
        return true;
    });
}

int error_of_windows_code(unsigned long code) {
    return errno_of(static_cast<DWORD>(code));
}

std::string own_reason(int error) {
    // The errno values that the C library here has no words for, in the
    // words of POSIX systems.
    if (error == ELOOP) {
        return "Too many levels of symbolic links";
    }
    if (error == ENOTSUP) {
        return "Operation not supported";
    }
    if (error >= 0) {
        return "";
    }
    const auto code = static_cast<DWORD>(-static_cast<long long>(error));
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::string words;
    if (length > 0 && text != nullptr) {
        words = windows_text::to_utf8(std::wstring_view(text, length));
        LocalFree(text);
    }
    // As the errno texts read: no line end and no full stop.
    words.erase(words.find_last_not_of(" \t\r\n.") + 1);
    if (words.empty()) {
        words = "Windows error";
    }
    return words + " (Windows error " + std::to_string(code) + ")";
}

std::string name_as_opened(const std::string& name) {
    // A name of dots and spaces alone is left with nothing: Windows reads it
    // as the folder itself or its parent.
    std::string opened = name;
    opened.erase(opened.find_last_not_of(". ") + 1);
    return opened;
}

int kind_at(const std::string& path, bool follow_links, Kind& kind, bool& read_only) {
    DWORD attributes = attributes_of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return errno_of(GetLastError());
    }
    read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        if (!follow_links) {
            kind = Kind::other;  // a link, to a file or a folder
            return 0;
        }
        // What the link leads to: opened without asking for access, so that
        // nothing is read and any file can be told, with backup semantics for
        // a folder.
        const HANDLE handle = open(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
        if (handle == INVALID_HANDLE_VALUE) {
            return errno_of(GetLastError());
        }
        BY_HANDLE_FILE_INFORMATION information;
        const bool told = GetFileInformationByHandle(handle, &information) != 0;
        const int error = told ? 0 : errno_of(GetLastError());
        const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
        CloseHandle(handle);
        if (!told) {
            return error;
        }
        attributes = disk ? information.dwFileAttributes : FILE_ATTRIBUTE_DEVICE;
    }
    kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? Kind::folder
           : (attributes & FILE_ATTRIBUTE_DEVICE)  ? Kind::other
                                                   : Kind::regular;
    return 0;
}

int open_for_reading(const std::string& path, bool only_regular, FileHandle& file,
                     FileFacts& facts) {
    // Windows opens no folder for reading (it says "access denied"): tell it first.
    if (const DWORD attributes = attributes_of(path);
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return EISDIR;
    }
    const HANDLE handle = open(path, GENERIC_READ, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        return errno_of(GetLastError());
    }
    facts.regular = GetFileType(handle) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION information;
    if (facts.regular && !GetFileInformationByHandle(handle, &information)) {
        const int error = errno_of(GetLastError());
        CloseHandle(handle);
        return error;
    }
    if (facts.regular && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        if (!only_regular) {
            CloseHandle(handle);
            return EISDIR;
        }
        facts.regular = false;
    }
    if (facts.regular) {
        facts.size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                     information.nFileSizeLow;
        identity_from(information, facts.volume, facts.number);
    }
    file = reinterpret_cast<FileHandle>(handle);
    return 0;
}

int read_some(FileHandle file, std::uint8_t* buffer, std::size_t room, std::size_t& got) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(room, 1u << 30));
    DWORD read = 0;
    if (!ReadFile(handle_of(file), buffer, want, &read, nullptr)) {
        const DWORD error = GetLastError();
        if (error != ERROR_BROKEN_PIPE && error != ERROR_PIPE_NOT_CONNECTED) {
            return errno_of(error);
        }
        read = 0;  // the end of a pipe whose writer has gone
    }
    got = read;
    return 0;
}

int identity_of(FileHandle file, std::uint64_t& volume, std::uint64_t& number, bool& regular) {
    regular = GetFileType(handle_of(file)) == FILE_TYPE_DISK;
    return identity_of_handle(handle_of(file), volume, number);
}

int identity_at(const std::string& path, std::uint64_t& volume, std::uint64_t& number) {
    // No access asked for, so that any file can be told, and backup semantics
    // for a folder.
    const HANDLE handle = open(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        return errno_of(GetLastError());
    }
    const int error = identity_of_handle(handle, volume, number);
    CloseHandle(handle);
    return error;
}

std::uint64_t random_number() {
    unsigned int high = 0;
    unsigned int low = 0;
    if (rand_s(&high) == 0 && rand_s(&low) == 0) {
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }
    return static_cast<std::uint64_t>(GetTickCount64()) ^
           (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40);
}

std::string name_key(const std::string& name) {
    // The invariant uppercase table, the one the file system's own compares
    // of names follow, each UTF-16 unit mapped alone.
    std::wstring wide = windows_text::to_wide(name);
    if (!wide.empty()) {
        std::wstring upper(wide.size(), L'\0');
        const int mapped = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.c_str(),
                                         static_cast<int>(wide.size()), upper.data(),
                                         static_cast<int>(upper.size()), nullptr, nullptr, 0);
        if (mapped == static_cast<int>(wide.size())) {
            wide = std::move(upper);
        }
    }
    return windows_text::to_utf8(wide);
}

int make_folder(const std::string& path) {
    return CreateDirectoryW(windows_text::system_path(path).c_str(), nullptr)
               ? 0
               : errno_of(GetLastError());
}

int create_exclusive(const std::string& path, FileHandle& file) {
    // Shared for deleting, so that the console's handler can remove it while
    // it is open (process::remove_at_signal).
    const HANDLE created = open(path, GENERIC_WRITE, CREATE_NEW);
    if (created == INVALID_HANDLE_VALUE) {
        return errno_of(GetLastError());
    }
    file = reinterpret_cast<FileHandle>(created);
    return 0;
}

int write_all(FileHandle file, std::span<const ByteView> pieces) {
    return write_pieces(handle_of(file), pieces);
}

int force_to_disk(FileHandle file) {
    return FlushFileBuffers(handle_of(file)) ? 0 : errno_of(GetLastError());
}

int force_folder_to_disk(const std::string&, const std::string&, FileHandle) {
    return 0;  // MoveFileExW wrote the rename through
}

int size_of(FileHandle file, std::uint64_t& size) {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(handle_of(file), &value)) {
        return errno_of(GetLastError());
    }
    size = static_cast<std::uint64_t>(value.QuadPart);
    return 0;
}

int close(FileHandle file) {
    return CloseHandle(handle_of(file)) ? 0 : errno_of(GetLastError());
}

namespace {

// While another program replaces or opens the same file (a second run, a
// virus scanner, the indexer), Windows refuses for a moment: try again for
// up to about a second. A read-only file was turned away before.
int move_file(const std::string& from, const std::string& to, DWORD flags) {
    const std::wstring source = windows_text::system_path(from);
    const std::wstring target = windows_text::system_path(to);
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(source.c_str(), target.c_str(), flags)) {
            return 0;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 50) {
            return errno_of(error);
        }
        Sleep(attempt < 10 ? 1 : 20);
    }
}

}  // namespace

int rename_replacing(const std::string& from, const std::string& to) {
    // No file replaces a folder, a link to one included: that link goes
    // first, as a link, and what it leads to stays as it is.
    if (is_folder_link(attributes_of(to)) &&
        !RemoveDirectoryW(windows_text::system_path(to).c_str())) {
        return errno_of(GetLastError());
    }
    return move_file(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

int rename_if_free(const std::string& from, const std::string& to) {
    return move_file(from, to, MOVEFILE_WRITE_THROUGH);
}

int remove(const std::string& path) {
    const std::wstring wide = windows_text::system_path(path);
    const bool removed = is_folder_link(attributes_of(path)) ? RemoveDirectoryW(wide.c_str())
                                                             : DeleteFileW(wide.c_str());
    return removed ? 0 : errno_of(GetLastError());
}

}  // namespace rompack::file_system::platform
