#pragma once

#include <cstddef>

// The gate that each call of the page's files passes before it acts. The
// page's own build lets every call through (open_gate.cpp); the tests link
// a test disk in its place (tests/support/test_disk.cpp), which counts the
// calls of each kind and fails the one it is asked to, as no real disk can,
// so that the page carries neither the counts nor the failures. Web builds
// and the tests only.
namespace rompack::virtual_files {

// The kinds of call: every platform call of platform/file_calls.h is one of
// these: open (a file opened for reading or created), read, write, close,
// fsync (a file or a folder forced to the disk), rename, mkdir, unlink, stat
// (what is at a path, a file's size) and identity.
enum class Call { open, read, write, close, fsync, rename, mkdir, unlink, stat, identity };

// Every kind, in the order above.
inline constexpr Call all_calls[] = {Call::open,  Call::read,    Call::write, Call::close,
                                     Call::fsync, Call::rename,  Call::mkdir, Call::unlink,
                                     Call::stat,  Call::identity};

// 0 to let a call of the kind `call` act, or the errno value it fails with,
// before it does anything.
int gate(Call call);

}  // namespace rompack::virtual_files
