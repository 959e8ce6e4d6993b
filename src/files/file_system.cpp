#include "files/file_system.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "common/invariant.h"
#include "common/joined.h"
#include "common/path.h"
#include "files/reason.h"
#include "platform/file_calls.h"
#include "platform/process.h"

// The file calls that are the same on every platform, built on the others.
namespace rompack::file_system {

namespace {

// Why an operand that leads to a device (on Windows CON, COM1.COM,
// \\.\pipe\X) is not opened: reading one could wait without end.
constexpr std::string_view device_reason = "it names a device, not a file";

// A name that the platform cannot hold (only on Windows), refused before
// anything is made.
Failure cannot_hold(const std::string& path) {
    return {joined({"cannot create ", path,
                    ": Windows cannot hold such a name (a device name such as CON, a control "
                    "character, or one of < > : \" | ? * after the drive)"}),
            EINVAL};
}

bool holds_nul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

std::uint64_t total_size(std::span<const ByteView> pieces) {
    std::uint64_t size = 0;
    for (const ByteView piece : pieces) {
        size += piece.size();
    }
    return size;
}

// 0 when anything is at `path` (a link itself, not followed), else the
// errno value that says why not: ENOENT or ENOTDIR for nothing there.
int look_at(const std::string& path, platform::Kind& kind) {
    bool read_only = false;
    return platform::kind_at(path, false, kind, read_only);
}

bool means_nothing_there(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// `failure`, after the temporary file was removed; with why it could not be,
// if it could not.
Failure removing(Failure failure, TemporaryFile& temporary) {
    if (Outcome left = temporary.remove()) {
        failure.message += "; " + left->message;
    }
    return failure;
}

// Writes the pieces to a new file beside `path` and forces them to the disk.
// `temporary` names the file from the moment it exists (and the signal
// handler knows it from before), so that it goes away with `temporary`
// whatever happens; the file stays open in it, for its folder to be forced
// through.
Outcome write_beside(const std::string& path, std::span<const ByteView> pieces,
                     TemporaryFile& temporary) {
    if (holds_nul(path)) {
        return system_failure({"cannot create ", path}, EINVAL);
    }
    platform::FileHandle file = platform::no_file;
    for (int attempt = 1;; ++attempt) {
        std::string candidate = temporary_path_beside(path);
        process::remove_at_signal(candidate);
        const int error = platform::create_exclusive(candidate, file);
        if (error == 0) {
            temporary.name = std::move(candidate);
            temporary.handle = file;
            break;
        }
        process::forget_at_signal();  // not ours to remove
        if (error != EEXIST || attempt == 100) {
            return system_failure({"cannot create ", path}, error);
        }
    }
    // On the disk before the rename, so that a power cut leaves the old file
    // or the whole new one under the name, never a file of zeros or less.
    int error = platform::write_all(file, pieces);
    if (error == 0) {
        error = platform::force_to_disk(file);
    }
    std::uint64_t size = 0;
    if (error == 0) {
        error = platform::size_of(file, size);
    }
    if (error != 0) {
        return removing(system_failure({"cannot write ", path}, error), temporary);
    }
    if (size != total_size(pieces)) {
        return removing(Failure{joined({"cannot write ", path,
                                        ": another program changed it while it was written"}),
                                EIO},
                        temporary);
    }
    return {};
}

// The failure of a rename onto `path`: the name of the step that an old file
// there, or none, would have failed at.
Failure rename_failure(const std::string& path, int error) {
    platform::Kind kind = platform::Kind::other;
    return system_failure({look_at(path, kind) == 0 ? "cannot delete " : "cannot create ", path},
                          error);
}

// Forces the folder that holds `path` to the disk after a rename there,
// through `written` (the new file, still open; nullptr for a new folder)
// where the folder cannot be opened; then closes `written`. Sets `outcome`'s
// failure, and `forced` once the folder is on the disk.
void force_folder_of(const std::string& path, TemporaryFile* written, WriteOutcome& outcome) {
    const std::string folder = path::parent(path);
    const int error = platform::force_folder_to_disk(
        folder, path, written != nullptr ? written->handle : platform::no_file);
    const int closed = written != nullptr ? written->close() : 0;
    outcome.forced = error == 0;
    if (error != 0) {
        outcome.failure =
            system_failure({"cannot force the folder of ", path, " to the disk"}, error);
    } else if (closed != 0) {
        outcome.failure = system_failure({"cannot close ", path}, closed);
    }
}

// Errors that mean "no file by that name" rather than "the system could not
// look": nothing there, a path through a file, a name too long, a loop of
// links, a name the file system rejects.
bool means_no_such_file(int error) {
    return error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG || error == ELOOP ||
           error == EINVAL || error == EILSEQ;
}

// A file open for reading, closed on every way out; close() reports the late
// errors of some file systems, so the normal way out closes explicitly.
class OpenFile {
  public:
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (open_) {
            // Only on a way out that failed already, which is what is said.
            consume_failure(platform::close(file_));
        }
    }
    // 0 or the failure's errno value, as platform::open_for_reading.
    int open(const std::string& path, bool only_regular) {
        const int error = platform::open_for_reading(path, only_regular, file_, facts_);
        open_ = error == 0;
        return error;
    }
    platform::FileHandle get() const { return file_; }
    bool regular() const { return facts_.regular; }
    std::uint64_t size() const { return facts_.size; }
    FileIdentity identity() const { return {facts_.volume, facts_.number}; }
    // 0 or the failure's errno value.
    int close() {
        open_ = false;
        return platform::close(file_);
    }
    // Raises SystemError "<what> <path>: <reason>".
    void close(std::string_view what, std::string_view path) {
        if (const int error = close(); error != 0) {
            throw system_error({what, " ", path}, error);
        }
    }

  private:
    platform::FileHandle file_ = -1;
    bool open_ = false;
    platform::FileFacts facts_;
};

// What read_bounded read.
struct BoundedRead {
    int error = 0;            // 0, or the errno value of the failure
    std::uint64_t count = 0;  // the bytes read: at most bound + 1
    Bytes bytes;              // all of them; none when there were more than the bound, unless kept
};

// Reads the open file to its end, but never past bound + 1 bytes.
// `size_hint` (the file system's size of a regular file, or 0) sizes the
// first buffer, so that a file whose size was right is read into one buffer
// of its own size, by one read: a read that stops short of the room with
// exactly that many bytes is at the end of a regular file. Where
// it was not (a pipe, a file that grows), the bytes come in pieces that are
// put together once at the end: a read never holds more than twice what it
// gives, and nothing is put together past the bound. ENOMEM when the bytes
// do not fit in memory. With `keep_first`, the bound + 1 bytes read of a
// longer file are kept too.
BoundedRead read_bounded(platform::FileHandle file, std::uint64_t size_hint, std::uint64_t bound,
                         bool keep_first = false) {
    constexpr std::uint64_t smallest_piece = 64 * 1024;
    const std::uint64_t most = bound == UINT64_MAX ? bound : bound + 1;
    BoundedRead read;
    try {
        std::vector<Bytes> pieces;
        Bytes piece(static_cast<std::size_t>(
            std::min(most, size_hint == 0 ? smallest_piece : size_hint + 1)));
        std::size_t filled = 0;
        for (;;) {
            if (filled == piece.size()) {
                read.count += filled;
                filled = 0;
                if (read.count >= most && !keep_first) {
                    return read;  // past the bound: nothing to keep
                }
                pieces.push_back(std::move(piece));
                if (read.count >= most) {
                    piece.clear();
                    break;
                }
                piece = Bytes(static_cast<std::size_t>(
                    std::min(most - read.count, std::max(smallest_piece, read.count / 2))));
            }
            std::size_t got = 0;
            read.error =
                platform::read_some(file, piece.data() + filled, piece.size() - filled, got);
            if (read.error != 0) {
                return read;
            }
            if (got == 0) {
                break;
            }
            filled += got;
            if (pieces.empty() && filled == size_hint && filled < piece.size()) {
                break;
            }
        }
        read.count += filled;
        piece.resize(filled);
        if (pieces.empty()) {
            read.bytes = std::move(piece);
            return read;
        }
        read.bytes.reserve(static_cast<std::size_t>(read.count));
        for (Bytes& earlier : pieces) {
            read.bytes.insert(read.bytes.end(), earlier.begin(), earlier.end());
            Bytes().swap(earlier);
        }
        read.bytes.insert(read.bytes.end(), piece.begin(), piece.end());
    } catch (const std::bad_alloc&) {
        read.error = ENOMEM;
    } catch (const std::length_error&) {
        read.error = ENOMEM;
    }
    return read;
}

}  // namespace

std::optional<FileRead> read_file(const std::string& path, std::string_view what,
                                  std::uint64_t bound) {
    if (holds_nul(path)) {
        throw system_error({what, " ", path}, EINVAL);
    }
    if (platform::names_a_device(path)) {
        throw SystemError(Failure{joined({what, " ", path, ": ", device_reason}), ENODEV});
    }
    OpenFile file;
    if (const int error = file.open(path, false); error != 0) {
        throw system_error({what, " ", path}, error);
    }
    if (file.regular() && file.size() > bound) {
        file.close(what, path);
        return std::nullopt;
    }
    BoundedRead read = read_bounded(file.get(), file.regular() ? file.size() : 0, bound);
    if (read.error != 0) {
        throw system_error({what, " ", path}, read.error);
    }
    if (read.count > bound) {
        return std::nullopt;
    }
    file.close(what, path);
    FileRead found{std::move(read.bytes), std::nullopt};
    if (file.regular()) {
        found.identity = file.identity();
    }
    return found;
}

std::optional<RegularFile> read_regular_file(const std::string& path, std::string_view what,
                                             std::uint64_t bound) {
    if (holds_nul(path) || !platform::can_name(path) || platform::names_a_device(path)) {
        return std::nullopt;  // a device or a name no file has: never opened
    }
    // One look, by the open itself: what it opened is turned away unread
    // when it is not a file on the disk, and opening a FIFO or a terminal
    // does not wait.
    OpenFile file;
    if (const int error = file.open(path, true); error != 0) {
        // A folder, or a socket or a device without a driver (which cannot
        // be opened at all), is no file either.
        if (means_no_such_file(error) || error == EISDIR || error == ENXIO || error == ENODEV) {
            return std::nullopt;
        }
        throw system_error({what, " ", path}, error);
    }
    if (!file.regular()) {
        return std::nullopt;
    }
    RegularFile found;
    found.size = file.size();
    found.identity = file.identity();
    // Judged by its size alone: not read, but closed as any file is.
    if (found.size > bound) {
        file.close(what, path);
        return found;
    }
    BoundedRead read = read_bounded(file.get(), file.size(), bound);
    if (read.error != 0) {
        throw system_error({what, " ", path}, read.error);
    }
    // A file that grew past the bound while it was read is judged by its size too.
    found.size = std::max(found.size, read.count);
    if (read.count <= bound) {
        found.bytes = std::move(read.bytes);
    }
    file.close(what, path);
    return found;
}

Outcome why_not_replaceable(const std::string& path) {
    if (holds_nul(path)) {
        return system_failure({"cannot create ", path}, EINVAL);
    }
    if (!platform::can_name(path)) {
        return cannot_hold(path);
    }
    platform::Kind kind = platform::Kind::other;
    bool read_only = false;
    if (const int error = platform::kind_at(path, false, kind, read_only); error != 0) {
        if (means_nothing_there(error)) {
            return {};  // nothing there; creating the file reports a bad folder
        }
        // A name that no file can have (too long, a loop of links on the
        // way): nothing is there to delete, and the file cannot be created.
        return system_failure(
            {means_no_such_file(error) ? "cannot create " : "cannot delete ", path}, error);
    }
    // A folder is never replaced; a link is replaced itself, never what it points to.
    if (kind == platform::Kind::folder) {
        return system_failure({"cannot delete ", path}, EISDIR);
    }
    // Windows refuses to replace a read-only file; say so before anything is written.
    if (read_only) {
        return system_failure({"cannot delete ", path}, EACCES);
    }
    return {};
}

std::string temporary_path_beside(const std::string& path) {
    // The random part keeps runs on the same folder, and anyone guessing,
    // apart; creating the file exclusively settles what chance leaves.
    const std::uint64_t random = platform::random_number();
    constexpr char digits[] = "0123456789abcdef";
    std::string name = ".rompack-";
    for (std::uint64_t bits = random, k = 0; k < 16; ++k, bits >>= 4) {
        name += digits[bits & 0xF];
    }
    name += ".tmp";
    return path::join(path::parent(path), name);
}

void TemporaryFile::keep() {
    name.clear();
    process::forget_at_signal();
}

int TemporaryFile::close() {
    if (handle == platform::no_file) {
        return 0;
    }
    const int error = platform::close(handle);
    handle = platform::no_file;
    return error;
}

TemporaryFile::~TemporaryFile() {
    // Only on a way out that failed already (an exception, a failure said
    // by the caller): what remove() would say is not said twice.
    consume_failure(close());
    if (!name.empty()) {
        consume_failure(platform::remove(name));
        process::forget_at_signal();
    }
}

Outcome TemporaryFile::remove() {
    consume_failure(close());  // the file goes: what it holds no longer matters
    if (name.empty()) {
        return {};
    }
    const int error = platform::remove(name);
    Outcome failure;
    if (error != 0) {
        failure = system_failure({"cannot remove ", name}, error);
    }
    name.clear();
    process::forget_at_signal();
    return failure;
}

PendingFile::PendingFile(const std::string& path, std::span<const ByteView> pieces) : path_(path) {
    write_beside(path, pieces, temporary_).or_throw();
}

void PendingFile::put_in_place() {
    ROMPACK_INVARIANT(!temporary_.name.empty());
    if (const int error = platform::rename_replacing(temporary_.name, path_); error != 0) {
        throw SystemError(removing(rename_failure(path_, error), temporary_));
    }
    temporary_.keep();
    // Until the folder is on the disk, a power cut can bring the old file back.
    WriteOutcome outcome;
    force_folder_of(path_, &temporary_, outcome);
    std::move(outcome.failure).or_throw();
}

FoldersToForce::~FoldersToForce() {
    for (const Folder& folder : folders_) {
        if (folder.handle != platform::no_file) {
            consume_failure(platform::close(folder.handle));
        }
    }
}

Outcome FoldersToForce::take(const std::string& path, TemporaryFile& written) {
    const std::string folder = path::parent(path);
    const std::string key = path_key(folder);
    const auto same = std::find_if(folders_.begin(), folders_.end(),
                                   [&](const Folder& known) { return known.key == key; });
    if (same == folders_.end()) {
        folders_.push_back({key, folder, written.handle, {path}});
        written.handle = platform::no_file;
        return {};
    }
    if (const int closed = written.close(); closed != 0) {
        return system_failure({"cannot close ", path}, closed);
    }
    same->paths.push_back(path);
    return {};
}

std::vector<FoldersToForce::Forced> FoldersToForce::force(std::string_view kept_for_later) {
    const std::string later = kept_for_later.empty() ? "" : path_key(path::parent(kept_for_later));
    std::vector<Forced> forced;
    std::vector<Folder> waiting;
    for (Folder& folder : folders_) {
        if (!later.empty() && folder.key == later) {
            waiting.push_back(std::move(folder));
            continue;
        }
        const std::string& first = folder.paths.front();
        const int error = platform::force_folder_to_disk(folder.name, first, folder.handle);
        const int closed = folder.handle != platform::no_file ? platform::close(folder.handle) : 0;
        folder.handle = platform::no_file;
        Outcome failure;
        if (error != 0) {
            failure = system_failure({"cannot force the folder of ", first, " to the disk"}, error);
        } else if (closed != 0) {
            failure = system_failure({"cannot close ", first}, closed);
        }
        forced.push_back({std::move(folder.paths), error == 0, std::move(failure)});
    }
    folders_ = std::move(waiting);
    return forced;
}

WriteOutcome write_file_whole(const std::string& path, std::span<const ByteView> pieces,
                              bool replace, FoldersToForce* later) {
    TemporaryFile temporary;
    WriteOutcome outcome;
    if (replace) {
        outcome.failure = why_not_replaceable(path);
        if (outcome.failure) {
            return outcome;
        }
    } else {
        // A file there is left unwritten at once; the rename below still
        // refuses one that another program makes meanwhile.
        platform::Kind kind = platform::Kind::other;
        const int look = holds_nul(path) ? EINVAL : look_at(path, kind);
        if (look == 0) {
            outcome.existed = true;
            return outcome;
        }
        if (!means_nothing_there(look)) {
            outcome.failure = system_failure({"cannot create ", path}, look);
            return outcome;
        }
    }
    outcome.failure = write_beside(path, pieces, temporary);
    if (outcome.failure) {
        return outcome;
    }
    const int error = replace ? platform::rename_replacing(temporary.name, path)
                              : platform::rename_if_free(temporary.name, path);
    if (error == EEXIST && !replace) {
        outcome.existed = true;
        outcome.failure = temporary.remove();
    } else if (error != 0) {
        // Where nothing would be replaced, nothing can have failed to be deleted.
        outcome.failure = removing(
            replace ? rename_failure(path, error) : system_failure({"cannot create ", path}, error),
            temporary);
    } else {
        temporary.keep();
        outcome.in_place = true;
        if (later != nullptr) {
            outcome.failure = later->take(path, temporary);
        } else {
            force_folder_of(path, &temporary, outcome);
        }
    }
    return outcome;
}

namespace {

// Why no folder can be made at `path` as it is named, or nothing.
Outcome folder_name_refused(const std::string& path) {
    if (holds_nul(path)) {
        return system_failure({"cannot create ", path}, EINVAL);
    }
    if (!platform::can_name(path)) {
        return cannot_hold(path);
    }
    // A name that the platform would make otherwise (Windows drops a
    // folder's trailing dots and spaces: "OUT " becomes "OUT", and what is
    // joined below "OUT " then leads nowhere) is refused, before anything is
    // made: each folder of the path is judged here before the first is made.
    // Below a verbatim root ("\\?\C:\") the system drops nothing.
    const std::string name = path::final_component(path);
    if (name != "." && name != ".." && platform::name_as_opened(name) != name &&
        !path::root(path).starts_with("\\\\?\\")) {
        return Failure{joined({"cannot create ", path,
                               ": Windows cannot hold such a name (a folder's name that ends in a "
                               "dot or a space, which Windows drops)"}),
                       EINVAL};
    }
    return {};
}

}  // namespace

WriteOutcome create_folders(const std::string& path) {
    WriteOutcome outcome;
    outcome.failure = folder_name_refused(path);
    if (outcome.failure) {
        return outcome;
    }
    platform::Kind kind = platform::Kind::other;
    bool read_only = false;
    const int look = platform::kind_at(path, true, kind, read_only);
    if (look == 0 && kind == platform::Kind::folder) {
        return outcome;
    }
    if (look != 0 && !means_nothing_there(look)) {
        outcome.failure = system_failure({"cannot create ", path}, look);
        return outcome;
    }
    // The missing ones from the top down: the parent first, up to a root or
    // the working folder, which are there.
    const std::string parent = path::parent(path);
    if (!parent.empty() && parent != path) {
        WriteOutcome above = create_folders(parent);
        if (above.failure) {
            above.in_place = false;  // not this folder
            return above;
        }
    }
    const int error = look == 0 ? EEXIST : platform::make_folder(path);
    if (error == EEXIST) {
        // Something that is not a folder, or one that another program made
        // just now.
        const int again = platform::kind_at(path, true, kind, read_only);
        if (again != 0 && !means_nothing_there(again)) {
            outcome.failure = system_failure({"cannot create ", path}, again);
        } else if (again != 0 || kind != platform::Kind::folder) {
            outcome.failure = system_failure({"cannot create ", path}, ENOTDIR);
        }
        return outcome;
    }
    if (error != 0) {
        outcome.failure = system_failure({"cannot create ", path}, error);
        return outcome;
    }
    // The new folder's name on the disk, so that the files in it are found.
    outcome.in_place = true;
    force_folder_of(path, nullptr, outcome);
    return outcome;
}

Expected<BoundedContent> read_at_most(const std::string& path, std::uint64_t bound,
                                      bool keep_first) {
    BoundedContent content;
    const bool standard_input = path == "-";
    if (!standard_input && platform::names_a_device(path)) {
        return Failure{std::string(device_reason), ENODEV};
    }
    OpenFile opened;
    int error = holds_nul(path) ? EINVAL : 0;
    if (error == 0 && !standard_input) {
        error = opened.open(path, false);
    }
    if (error != 0) {
        return Failure{reason_of(error), error};
    }
    const platform::FileHandle file = standard_input ? platform::standard_input() : opened.get();
    const bool regular = !standard_input && opened.regular();
    const std::uint64_t size = standard_input ? 0 : opened.size();
    if (regular && size > bound && !keep_first) {
        content.whole = false;
        content.size = size;
        return content;
    }
    BoundedRead read = read_bounded(file, regular ? size : 0, bound, keep_first);
    if (read.error == 0 && !standard_input) {
        read.error = opened.close();
    }
    if (read.error != 0) {
        return Failure{reason_of(read.error), read.error};
    }
    if (read.count > bound) {
        // A file that grows, a pipe or a device stops a byte past the bound;
        // a regular file is as large as the file system says.
        content.whole = false;
        content.size = regular ? std::max(size, read.count) : read.count;
        content.size_exact = regular;
        content.bytes = std::move(read.bytes);  // the first bytes, if kept
    } else {
        content.size = read.count;
        content.bytes = std::move(read.bytes);
    }
    return content;
}

FileAt file_at(const std::string& path) {
    if (holds_nul(path)) {
        return std::optional<FileIdentity>();  // names no file
    }
    FileIdentity identity;
    const bool standard_input = path == "-";
    bool regular = false;
    const int error = standard_input
                          ? platform::identity_of(platform::standard_input(), identity.volume,
                                                  identity.number, regular)
                          : platform::identity_at(path, identity.volume, identity.number);
    if (error == 0) {
        return std::optional(identity);
    }
    if (!standard_input && means_no_such_file(error)) {
        return std::optional<FileIdentity>();
    }
    return system_failure({"cannot tell which file ", path, " is"}, error);
}

FileAt standard_output_file() {
    FileIdentity identity;
    bool regular = false;
    const int error = platform::identity_of(platform::standard_output(), identity.volume,
                                            identity.number, regular);
    if (error == EBADF || (error == 0 && !regular)) {
        return std::optional<FileIdentity>();  // closed, or no file on the disk
    }
    if (error == 0) {
        return std::optional(identity);
    }
    return system_failure({"cannot tell which file standard output is"}, error);
}

Outcome write_to_standard_output(ByteView bytes) {
    const std::array<ByteView, 1> pieces{bytes};
    if (const int error = platform::write_all(platform::standard_output(), pieces); error != 0) {
        return system_failure({"cannot write to standard output"}, error);
    }
    return {};
}

std::string path_key(std::string_view path) {
    return platform::name_key(path::normalize(path));
}

bool same_path(std::string_view a, std::string_view b) {
    return path_key(a) == path_key(b);
}

}  // namespace rompack::file_system
