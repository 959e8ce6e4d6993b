#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "common/file_content.h"

// The platform's side of the calls that file_system.cpp builds its rules on,
// one file for each platform. Every call gives 0 or the errno value of its
// failure (Windows errors turned into the errno values whose wording both
// platforms print, or, where none fits, the negative of the Windows code)
// and never throws but std::bad_alloc. Paths never hold a
// NUL: the callers check.
namespace rompack::file_system::platform {

// An open file: a descriptor on POSIX, a HANDLE on Windows, a slot of the
// table of open files on the page.
using FileHandle = std::intptr_t;

// No open file.
inline constexpr FileHandle no_file = -1;

// Standard input and standard output, which are never closed.
[[nodiscard]] FileHandle standard_input();
[[nodiscard]] FileHandle standard_output();

// True when the platform lets `path` name a file on the disk at all, as
// platform_can_name in files/file_names.h says.
[[nodiscard]] bool can_name(const std::string& path);

// True when `path` leads to a device rather than to a file, a folder or a
// pipe, judged as the platform will open it: on Windows a device name such
// as CON or COM1.COM, a device or verbatim root other than a drive's, a
// share's or a volume's folder or a named pipe ("\\.\GLOBALROOT\...", "\\.\COM1",
// "\\.\D:" itself), also once ".." is applied ("\\.\D:\..\GLOBALROOT\..."); a
// named pipe (\\.\pipe\NAME) is no device, as a FIFO on POSIX is none. Elsewhere
// never: a device there is a file to open.
[[nodiscard]] bool names_a_device(const std::string& path);

#ifdef _WIN32
// The error number that the calls give for the Windows error `code`
// (ERROR_...): the errno value that means what it means, whose words both
// platforms print, or the negative of the code. Windows builds only.
[[nodiscard]] int error_of_windows_code(unsigned long code);
#endif

// The system's own words for an error number that no errno value stands
// for, which the calls give as the negative of the system's code (only on
// Windows: FormatMessageW's text and the code), and on Windows the POSIX
// words of the errno values its C library has none for (ELOOP, ENOTSUP); ""
// for any other number.
[[nodiscard]] std::string own_reason(int error);

// The name as the platform opens it: on Windows without its trailing dots
// and spaces, which the system drops ("A.COM." opens "A.COM", and a name of
// dots and spaces alone, such as "..." or ". .", is left empty, as Windows
// reads it as the folder or its parent); elsewhere as it is.
[[nodiscard]] std::string name_as_opened(const std::string& name);

// What is at a path.
enum class Kind { regular, folder, other };

// What `path` names: with links followed when `follow_links`, else a link
// itself is `other` (a link to a folder included). `read_only` is set when
// the platform refuses to replace the file by a rename (only on Windows).
[[nodiscard]] int kind_at(const std::string& path, bool follow_links, Kind& kind, bool& read_only);

// What opening a file for reading tells of it, from the one look at it that
// the open makes.
struct FileFacts {
    bool regular = false;      // a file on the disk, not a pipe or a device
    std::uint64_t size = 0;    // its size, when `regular`
    std::uint64_t volume = 0;  // its identity, as identity_of gives it, when `regular`
    std::uint64_t number = 0;
};

// Opens the file at `path` (links followed) for reading, and tells what it
// is. EISDIR for a folder. With `only_regular`, opening something else does
// not wait (a FIFO without a writer, a terminal), and it must then be closed
// unread.
[[nodiscard]] int open_for_reading(const std::string& path, bool only_regular, FileHandle& file,
                                   FileFacts& facts);

// Reads up to `room` bytes into `buffer`; `got` is 0 at the end (the end of a
// pipe included).
[[nodiscard]] int read_some(FileHandle file, std::uint8_t* buffer, std::size_t room,
                            std::size_t& got);

// The volume and the file number of an open file, the same for every name
// (and every link) that reaches it; `regular` tells a file on the disk from
// a pipe, a terminal or a device.
[[nodiscard]] int identity_of(FileHandle file, std::uint64_t& volume, std::uint64_t& number,
                              bool& regular);

// The same for what `path` names (links followed), without reading it.
[[nodiscard]] int identity_at(const std::string& path, std::uint64_t& volume,
                              std::uint64_t& number);

// 64 bits from the system's source of randomness (getrandom on Linux,
// rand_s on Windows), or, where it has none to give, from the clock and the
// process: for a new file's name, which an exclusive create settles anyway.
[[nodiscard]] std::uint64_t random_number();

// The form of `name` in which two names that are the same on this platform
// are the same text: the name itself on POSIX, its letters in capitals (by
// the system's own table) on Windows, where letter case does not count.
[[nodiscard]] std::string name_key(const std::string& name);

// Makes the folder `path` (EEXIST when anything is there).
[[nodiscard]] int make_folder(const std::string& path);

// Creates a new file at `path` for writing, failing with EEXIST when anything
// is there, a link included; the permissions are those of any new file.
[[nodiscard]] int create_exclusive(const std::string& path, FileHandle& file);

// Writes the pieces one after another, to the end.
[[nodiscard]] int write_all(FileHandle file, std::span<const ByteView> pieces);

// Forces what was written to the disk.
[[nodiscard]] int force_to_disk(FileHandle file);

// Forces the names in the folder `folder` ("" for the working folder) to the
// disk, so that the file or folder `entry` just put there survives a power
// cut. A folder that may be written but not read (a drop box) cannot be
// opened: then the whole file system is forced, through `written` when it is
// not no_file (the new file, still open from its writing, which may be a
// file that nobody may open again, as a drop box's new files under umask
// 0777 are), else through `entry` opened again. A file system that keeps no
// folder of its own to force is no error; on Windows the rename itself writes
// through, and this does nothing.
[[nodiscard]] int force_folder_to_disk(const std::string& folder, const std::string& entry,
                                       FileHandle written);

// The file's size.
[[nodiscard]] int size_of(FileHandle file, std::uint64_t& size);

// Closes the file, which is closed afterwards whatever the outcome.
[[nodiscard]] int close(FileHandle file);

// Renames `from` over `to`, replacing a file or a link there (the link
// itself, never what it leads to): in one step, but for a link to a folder on
// Windows, which is removed just before. On Windows the rename is on the disk
// when the call returns.
[[nodiscard]] int rename_replacing(const std::string& from, const std::string& to);

// Renames `from` to `to` only where nothing is at `to` (EEXIST otherwise), in
// one step where the system can (renameat2 with RENAME_NOREPLACE on Linux,
// else a hard link and then the old name removed; MoveFileExW on Windows),
// and only on a file system that has neither by looking first. When the old
// name cannot be removed after the link, the new one is removed again and
// the failure given: `from` is then as it was and `to` free.
[[nodiscard]] int rename_if_free(const std::string& from, const std::string& to);

// Removes the file or link at `path` (a link to a folder included, as a
// link), never a folder.
[[nodiscard]] int remove(const std::string& path);

}  // namespace rompack::file_system::platform
