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

using rompack::ByteView;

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

// Raises SystemError "cannot delete <path>: <reason>" when what is at `path`
// cannot be replaced by a new file: a folder ("Is a directory"), on Windows a
// read-only file ("Permission denied"), a path holding a NUL ("Invalid
// argument"), or a system that cannot tell. Nothing there, a file and a link
// are fine. Changes nothing.
void check_replaceable(const std::string& path);

// Deletes the file or link at `path` (the link itself, never its target);
// nothing there is no error. Raises what check_replaceable raises, and
// SystemError "cannot delete <path>: <reason>" when the deletion fails.
void remove_file(const std::string& path);

// Creates a new file at `path`, failing if anything is there (so nothing is
// written through a link), and writes the pieces in order; gives false and
// writes nothing when something is already at `path`. Raises SystemError
// "cannot create <path>: <reason>" or "cannot write <path>: <reason>".
bool create_new_file(const std::string& path, std::span<const ByteView> pieces);

// Creates the folder `path` and any missing folders above it; one that is
// there already is no error. Raises SystemError "cannot create <path>: <reason>".
void create_folders(const std::string& path);

// The bytes in all the pieces together.
std::uint64_t total_size(std::span<const ByteView> pieces);

// The name for a new file beside `path`, in the same folder: a dot-name with
// a random part that no user file has, such as ".rompack-3f9a0c12d4e5b6a7.tmp".
std::string temporary_path_beside(const std::string& path);

// A file on its way to `path`. The constructor writes it whole to a new file
// in the same folder under temporary_path_beside's name (created exclusively,
// with the permissions any new file gets: 0666 less the umask on POSIX) and
// forces it to the disk; `path` stays as it was until put_in_place() renames
// the new file over it in one step, so that whatever is at `path` (a file, or
// a link itself, never its target) is replaced whole. A new file that was not
// put in place is removed when the object goes, and when a signal ends the
// process first (process::remove_at_signal).
class PendingFile {
  public:
    // The new file holds the pieces one after another. Raises SystemError
    // "cannot create <path>: <reason>" when it cannot be made in that folder,
    // "cannot write <path>: <reason>" when it cannot be written or forced to
    // the disk, or when another program changed its size meanwhile; no new
    // file stays behind then.
    PendingFile(const std::string& path, std::span<const ByteView> pieces);

    // Renames the new file over `path`. Raises SystemError
    // "cannot delete <path>: <reason>" when what is at `path` cannot be
    // replaced, and "cannot create <path>: <reason>" when nothing was there.
    void put_in_place();

  private:
    // The new file's name; the file is removed when this goes, unless the
    // name was given up ("") once the file was renamed.
    struct Temporary {
        std::string name;
        Temporary() = default;
        Temporary(const Temporary&) = delete;
        Temporary& operator=(const Temporary&) = delete;
        ~Temporary();
    };

    std::string path_;
    Temporary temporary_;
};

}  // namespace rompack::file_system
