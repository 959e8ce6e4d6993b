#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/file_content.h"

// The few file calls the programs make, behind one interface: the rules live
// in file_system.cpp, on the small calls of platform/file_calls.h that each
// platform implements in its folder. Every path is taken as given (the callers
// normalize), and a path holding a NUL character is never cut short: it names
// no file. Each call opens what it needs and closes it before it returns.
// Failures raise SystemError with the system's reason for rompack, which ends
// at the first; the calls that romdir goes on after give theirs back.
//
// The write protocol, the same for every file the programs write:
//   1. the bytes go to a new file beside the target, in the same folder, under
//      temporary_path_beside's name, created exclusively (with the permissions
//      any new file gets) and known to the signal handler from before it
//      exists, so that a signal removes it too;
//   2. the new file is forced to the disk and its size checked;
//   3. one rename puts it over the target (a file, or a link itself, never
//      its target), or, without replacing, only where nothing is;
//   4. the folder is forced to the disk, so that a power cut cannot bring the
//      old file back (a drop box, which cannot be opened, through the new
//      file, still open: under umask 0777 nobody may open it again), and the
//      new file is closed; only then is success said.
// A failure before 3 leaves the target as it was and no new file (a new file
// that cannot be removed is said: "...; cannot remove <name>: <reason>"); a
// failure at 4 leaves the new file whole in place: "cannot force the folder
// of <path> to the disk: <reason>", or "cannot close <path>: <reason>".
// rompack takes these steps by PendingFile, romdir by write_file_whole, and
// step 4 once a folder for all of an image's files (FoldersToForce).
namespace rompack::file_system {

using rompack::ByteView;

// What tells one file from another whatever its name: the volume and the
// file's number there (device and inode on POSIX, the file ID on Windows).
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t number = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file as read_file read it.
struct FileRead {
    Bytes bytes;                           // all of it
    std::optional<FileIdentity> identity;  // which file it is, when it is a file on the disk
};

// The whole file at `path`, if it holds at most `bound` bytes, or nothing
// if it holds more: a regular file that the file system says is larger is not
// read at all, and anything else (a pipe, a device) is read to at most
// bound + 1 bytes, so that an endless stream ends at once. Raises SystemError
// "<what> <path>: <reason>", with the reason "Cannot allocate memory" when
// the bytes do not fit in memory, and "it names a device, not a file" for a
// path that platform::names_a_device finds (on Windows CON, COM1.COM), which
// is not opened.
std::optional<FileRead> read_file(const std::string& path, std::string_view what,
                                  std::uint64_t bound);

// A regular file, as read_regular_file found it.
struct RegularFile {
    std::uint64_t size = 0;      // its size: what was read, or the file system's
    std::optional<Bytes> bytes;  // all of it; nothing when it is larger than the bound
    FileIdentity identity;       // which file it is
};

// The file at `path` if it names an existing regular file (links followed),
// or nothing if it does not: missing, a folder, a FIFO, a device, a socket, a
// dangling link, a path through a file, a name the file system rejects.
// It is opened without waiting (a FIFO without a writer) and without becoming
// a terminal, looked at once, and what is not a regular file is closed
// unread; a name that leads to a Windows device is never opened. Its bytes
// are read only when it holds at most `bound` bytes; a larger one is judged
// by its size alone. Raises SystemError "<what> <path>: <reason>" when the
// file exists but cannot be read, or when the system cannot tell (permission
// denied on the way).
std::optional<RegularFile> read_regular_file(const std::string& path, std::string_view what,
                                             std::uint64_t bound);

// Why what is at `path` cannot be replaced by a new file, or nothing when it
// can: "cannot create <path>: <reason>" for a name the platform cannot hold
// (on Windows a device name, or one of < > : " | ? * after the drive) or
// that no file can have (a name too long, a loop of links on the way, a
// path holding a NUL: "Invalid argument");
// "cannot delete <path>: <reason>" for a folder ("Is a directory"), on
// Windows a read-only file ("Permission denied"), or a system that cannot
// tell. Nothing there, a file
// and a link are fine. Changes nothing.
Outcome why_not_replaceable(const std::string& path);

// How a file or folder was put in place.
struct WriteOutcome {
    bool existed = false;   // something was at the path and was not replaced
    bool in_place = false;  // it stands whole under its name, though `failure` may say
                            // that its folder could not be forced to the disk
    bool forced = false;    // its folder is on the disk too, though `failure` may say
                            // that the new file could not be closed
    Outcome failure;        // what failed
};

// Creates the folder `path` and any missing folders above it, each forced to
// the disk in its parent; one that is there already, or a link to one, is no
// error. A path that the platform cannot hold (on Windows "OUT:evil", a
// stream of OUT, or "OUT " and "OUT.", which Windows would make as "OUT") is
// refused before anything is made, as an output name is.
// Gives the failure "cannot create <path>: <reason>", or, with
// `in_place`, "cannot force the folder of <path> to the disk: <reason>" for
// `path` itself.
[[nodiscard]] WriteOutcome create_folders(const std::string& path);

// What an operand holds, read with a bound.
struct BoundedContent {
    Bytes bytes;             // all of it, when `whole`
    bool whole = true;       // false when it is larger than the bound; `bytes` is empty
                             // then, or its first bound + 1 bytes when they were kept
    std::uint64_t size = 0;  // its size; when not `whole`, the file system's for a
                             // regular file (which is not read), else bound + 1
    bool size_exact = true;  // false for a pipe or device that goes on past the bound
};

// Reads the file at `path` (links followed), or standard input for "-", as
// long as it is at most `bound` bytes: a regular file that the file system
// says is larger is not read at all, and anything else (a pipe, a device) is
// read to at most bound + 1 bytes; a path that leads to a Windows device is
// not opened ("it names a device, not a file"). With `keep_first`, a larger
// file is read too, to bound + 1 bytes, which are kept (to compare files
// byte for byte as far as they are read). Gives the system's reason (alone,
// without the path) when it cannot be read.
Expected<BoundedContent> read_at_most(const std::string& path, std::uint64_t bound,
                                      bool keep_first = false);

// Writes all of `bytes` to standard output; gives the failure "cannot write
// to standard output: <reason>", with the system's reason ("No space left on
// device", "Broken pipe"), if any.
Outcome write_to_standard_output(ByteView bytes);

// Which file a path names: its identity, nothing when nothing is there (or
// a dangling link), or, when something is there but the system cannot tell
// which file it is, the failure with the system's error number.
using FileAt = Expected<std::optional<FileIdentity>>;

// Which file `path` names (links followed), or standard input for "-" (which
// always exists).
FileAt file_at(const std::string& path);

// The file that standard output writes to: it exists when it is a file on
// the disk, not a terminal, a pipe or a device (or when the system cannot
// tell which), and not when standard output is closed.
FileAt standard_output_file();

// True when the two paths name the same place as this platform compares names:
// their normalized forms byte for byte on POSIX, whatever the letter case on
// Windows.
bool same_path(std::string_view a, std::string_view b);

// The form of a path in which same_path's paths are the same text: to look
// a path up among many.
std::string path_key(std::string_view path);

// The name for a new file beside `path`, in the same folder: a dot-name with
// a random part that no user file has, such as ".rompack-3f9a0c12d4e5b6a7.tmp".
std::string temporary_path_beside(const std::string& path);

// A new file that this run made: its name, which is removed with this object
// unless it was kept, once the file was renamed into place; and the file
// itself, open from its writing until its folder is forced to the disk (a
// drop box is forced through it), closed with this object.
struct TemporaryFile {
    std::string name;           // "" once kept
    std::intptr_t handle = -1;  // the open file, or -1 once closed
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    // The file is in place under another name: it stays, and a signal no
    // longer removes it. Never throws.
    void keep();

    // Closes the file, if it is open: 0 or the errno value of the failure.
    [[nodiscard]] int close();

    // Closes and removes the file now, rather than when this object goes,
    // and says "cannot remove <name>: <reason>" if it cannot be removed.
    [[nodiscard]] Outcome remove();
};

// A file on its way to `path`, by the write protocol in two calls; `path`
// stays as it was until put_in_place(). A new file that was not put in place
// is removed when the object goes.
class PendingFile {
  public:
    // Steps 1 and 2: the new file holds the pieces one after another. Raises
    // SystemError "cannot create <path>: <reason>" when it cannot be made in
    // that folder, "cannot write <path>: <reason>" when it cannot be written
    // or forced to the disk, or when another program changed its size
    // meanwhile.
    PendingFile(const std::string& path, std::span<const ByteView> pieces);

    // Steps 3 and 4, replacing what is at `path`. Raises SystemError "cannot
    // delete <path>: <reason>" when what is there cannot be replaced, "cannot
    // create <path>: <reason>" when nothing was there, and step 4's failure.
    void put_in_place();

  private:
    std::string path_;
    TemporaryFile temporary_;
};

// The folders of a run of new files, each forced to the disk once when the
// run is done, rather than once a file: step 4 of the write protocol for many
// files, before any of them is said to be written. Until then each stands
// whole under its name, but a power cut may undo it.
class FoldersToForce {
  public:
    // What forcing one folder found: the paths put in it, in their order;
    // whether it is on the disk, and if not why ("cannot force the folder of
    // <first path> to the disk: <reason>"); if so, why the first path's
    // file, kept open to force the folder through, could not be closed
    // ("cannot close <first path>: <reason>").
    struct Forced {
        std::vector<std::string> paths;
        bool forced = false;
        Outcome failure;
    };

    FoldersToForce() = default;
    FoldersToForce(const FoldersToForce&) = delete;
    FoldersToForce& operator=(const FoldersToForce&) = delete;
    ~FoldersToForce();

    // Takes the new file `written`, just put in place at `path`: kept open,
    // to force a drop box through it, when it is the first of its folder,
    // else closed. Gives "cannot close <path>: <reason>" when it cannot be
    // closed; the path is then not one of its folder's.
    [[nodiscard]] Outcome take(const std::string& path, TemporaryFile& written);

    // Forces each folder to the disk once, in the order they came, and
    // closes the files kept; but for the folder of `kept_for_later`, if one
    // is given, which waits for the next call, and more files in it.
    [[nodiscard]] std::vector<Forced> force(std::string_view kept_for_later = {});

  private:
    struct Folder {
        std::string key;  // path_key of the folder
        std::string name;
        std::intptr_t handle;  // the first file put in it, still open
        std::vector<std::string> paths;
    };
    std::vector<Folder> folders_;
};

// Writes the pieces as the file `path` by the write protocol in one call: over
// a file or link at `path` when `replace` and why_not_replaceable finds
// nothing, else only where nothing is (`existed` when something is, found
// before anything is written, or by the rename when another program made it
// meanwhile). The failure is given back, not raised, with `in_place` when it
// is step 4's. With `later`, step 4 is left to it: the folder is forced with
// the others of the run, and the outcome is not `forced`.
[[nodiscard]] WriteOutcome write_file_whole(const std::string& path,
                                            std::span<const ByteView> pieces, bool replace,
                                            FoldersToForce* later = nullptr);

}  // namespace rompack::file_system
