#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/file_content.h"

// The few file calls the program makes, behind one interface so that each
// platform implements them in one file. Every path is taken as given (the
// callers normalize), and a path holding a NUL character is never cut short:
// it names no file. Each call opens what it needs and closes it before it
// returns. Failures raise SystemError with the OS's reason.
namespace rompack::file_system {

using ByteView = std::span<const std::uint8_t>;

// The whole file at `path`, read to its end whatever size the file system
// reports. Raises SystemError "<context>: <reason>", with the reason
// "Cannot allocate memory" when the bytes do not fit in memory.
Bytes read_file(const std::string& path, const std::string& context);

// The whole file at `path` if it names an existing regular file (links
// followed), or nothing if it does not: missing, a folder, a FIFO, a device, a
// socket, a dangling link, a path through a file, a name the file system
// rejects. Nothing that is not a regular file is ever opened. Raises
// SystemError "<context>: <reason>" when the file exists but cannot be read,
// or when the system cannot tell (permission denied on the way).
std::optional<Bytes> read_regular_file(const std::string& path, const std::string& context);

// True when the platform can hold `name` as a plain file name: always on
// POSIX; on Windows not a device name (CON, NUL, COM1, AUX.COM ...) and none
// of the characters < > : " | ? * or a control character. Never throws.
bool is_plain_file_name(std::string_view name);

// Deletes the file or link at `path` (the link itself, never its target);
// nothing there is no error. Raises SystemError "cannot delete <path>: <reason>",
// also for a folder, which is never removed.
void remove_file(const std::string& path);

// Creates a new file at `path`, failing if anything is there (so nothing is
// written through a link), and writes the pieces in order. Raises SystemError
// "cannot create <path>: <reason>" or "cannot write <path>: <reason>".
void create_file(const std::string& path, std::span<const ByteView> pieces);

// Like create_file, but gives false and writes nothing when something is
// already at `path`.
bool create_new_file(const std::string& path, std::span<const ByteView> pieces);

// Creates the folder `path` and any missing folders above it; one that is
// there already is no error. Raises SystemError "cannot create <path>: <reason>".
void create_folders(const std::string& path);

// Appends the pieces to the existing file at `path`, which must not be a link,
// and gives the file's size afterwards. Raises SystemError
// "cannot write <path>: <reason>".
std::uint64_t append_to_file(const std::string& path, std::span<const ByteView> pieces);

// The size in bytes of the file at `path`. Raises SystemError
// "cannot read <path>: <reason>".
std::uint64_t file_size(const std::string& path);

// Cuts the existing file at `path`, which must not be a link, to `length` bytes
// and gives its size afterwards. Raises SystemError "cannot cut <path>: <reason>".
std::uint64_t cut_file(const std::string& path, std::uint64_t length);

}  // namespace rompack::file_system
