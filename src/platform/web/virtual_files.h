#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_content.h"

// The web page's files: a small tree in memory that the page fills with what
// the user dropped, and that the programs read and write through the same
// file calls as on a disk (file_calls.cpp beside this). Paths are POSIX paths from the
// tree's root, which is also the working folder; "." and ".." are read as
// written, as no link can make them mean anything else here. Web builds only.
namespace rompack::virtual_files {

// Puts a file at `path`, replacing any file there and making its folders.
// False when a folder is in the way.
bool put(std::string_view path, Bytes bytes);

// Puts a file of `size` bytes whose bytes the page did not read, as put
// does: every run judges it by its size (a program larger than an image, an
// image larger than romdir reads), and a read of it fails with EFBIG.
bool put_unread(std::string_view path, std::uint64_t size);

// The bytes of the file at `path`, or nothing when no file is there (or only
// its size, put_unread's).
std::optional<ByteView> get(std::string_view path);

// Removes the file at `path`, if one is there; a folder stays.
void remove(std::string_view path);

// The paths of every file, in order, as "folder/name" without a leading "/".
std::vector<std::string> files();

// A file and its number, which it gets when it is made (put, or created by a
// run) and keeps until it is replaced or removed: a file made later has a
// larger one.
struct NumberedFile {
    std::string path;
    std::uint64_t number = 0;
};

// Every file with its number, in the order of files().
std::vector<NumberedFile> numbered_files();

// The paths of every folder, in order, as files() gives those of files.
std::vector<std::string> folders();

// Removes every file and folder, and forgets the calls: their counts, the
// failures asked for and what was created and removed.
void clear();

// The test disk: the calls of the page's file system, each of which a test
// can count and make fail, as it can on no real disk. Every platform call
// of platform/file_calls.h is one of these kinds: open (a file opened for
// reading or created), read, write, close, fsync (a file or a folder forced
// to the disk), rename, mkdir, unlink, stat (what is at a path, a file's
// size) and identity.
enum class Call { open, read, write, close, fsync, rename, mkdir, unlink, stat, identity };

// Every kind, in the order above.
inline constexpr Call all_calls[] = {Call::open,  Call::read,    Call::write, Call::close,
                                     Call::fsync, Call::rename,  Call::mkdir, Call::unlink,
                                     Call::stat,  Call::identity};

// The kind's name, as "open".
const char* name_of(Call call);

// Makes the `nth` call of `call` from now on (1 for the next one) fail with
// the errno value `error`, before it does anything. One failure at a time:
// a second request replaces the first. 0 for none.
void fail_call(Call call, std::uint64_t nth, int error);

// Once the failure that fail_call asked for has happened, makes every later
// call of `call` fail with `error` too: the calls that only a run's way out
// of a failure makes (removing its new file, closing it), which a clean run
// never reaches. 0 for none; reset_calls() forgets it.
void fail_after_the_failure(Call call, int error);

// How many calls of `call` were made since clear() or reset_calls(), the
// one that failed included.
std::uint64_t calls_made(Call call);

// Forgets the counts, the failure asked for and what was created and
// removed, and keeps the files.
void reset_calls();

// What the calls did since clear() or reset_calls(), as ninja's virtual
// disk keeps it: each path that a create, a mkdir or a rename's target made
// (a file or folder that was not there before), and each path that an
// unlink or a rename's source took away, in order.
std::vector<std::string> created();
std::vector<std::string> removed();

}  // namespace rompack::virtual_files
