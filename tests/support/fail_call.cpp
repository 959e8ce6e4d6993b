// Preloaded into the binary under test to make one file call fail, or to
// disturb it, so that a test can stop a run at any step. ROMPACK_TEST_FAIL
// holds settings separated by commas, each "<call>:<n>" or
// "<call>:<n>:<action>", for the n-th call (or with "*" every call) of
// open, openfolder (an open of a folder, counted apart), read, writev, close,
// fsync, syncfs, stat (stat, lstat and fstat together), mkdir, unlink,
// rename, renameat2 or link:
//   no action   the call fails: writev with ENOSPC, the others with EIO;
//   EINVAL, EPERM, EXDEV, EACCES, EIO, ENOSPC
//               the call fails with that error instead, as on a file system
//               that lacks what the call asks for, or a folder that may not
//               be read;
//   SIGTERM, SIGINT, SIGHUP, SIGPIPE
//               that signal is raised inside the call, which then goes on;
//   grow        writev writes, then one more byte is added at the file's end,
//               as another program might.
// With ROMPACK_TEST_CALL_COUNT set to a file's path, the number of calls of
// each kind that the run made is written there when it ends, a line each
// ("open 4"), so that a test can fail each in turn.
// With ROMPACK_TEST_TRACE set to a file's path, each of those calls appends a
// line to that file when it succeeds: "writev" ("stdout" for one to standard
// output), "fsync file", "fsync folder", "syncfs", "rename", "renameat2",
// "link", so that a test sees the order of the steps.
// Only the tests set these variables; the tools themselves read no environment.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// What a call does: as it would, fail with `error`, or write and grow the file.
struct Action {
    enum Kind { none, fail, grow } kind = none;
    int error = 0;
};

// What one setting ("<call>:<n>" or "<call>:<n>:<action>", up to a comma or
// the end) says for this call, the `count`-th of `name`, which fails with
// `default_error` when no action is named.
Action action_in(const char* setting, const char* name, int count, int default_error) {
    const std::size_t length = std::strlen(name);
    if (std::strncmp(setting, name, length) != 0 || setting[length] != ':') {
        return {};
    }
    char* rest = nullptr;
    if (setting[length + 1] == '*') {
        rest = const_cast<char*>(setting + length + 2);  // every call
    } else if (std::strtol(setting + length + 1, &rest, 10) != count) {
        return {};
    }
    if (*rest == '\0' || *rest == ',') {
        return {Action::fail, default_error};
    }
    const std::string_view action(rest + 1, std::strcspn(rest + 1, ","));
    if (action == "grow") {
        return {Action::grow, 0};
    }
    const struct {
        const char* name;
        int number;
    } errors[] = {{"EINVAL", EINVAL}, {"EPERM", EPERM}, {"EXDEV", EXDEV},
                  {"EACCES", EACCES}, {"EIO", EIO},     {"ENOSPC", ENOSPC}};
    for (const auto& error : errors) {
        if (action == error.name) {
            return {Action::fail, error.number};
        }
    }
    const struct {
        const char* name;
        int number;
    } signals[] = {
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"SIGPIPE", SIGPIPE}};
    for (const auto& signal : signals) {
        if (action == signal.name) {
            raise(signal.number);
            return {};
        }
    }
    std::fprintf(stderr, "fail_call: unknown action %.*s\n", static_cast<int>(action.size()),
                 action.data());
    std::abort();
}

// The calls of each kind so far, by name.
struct Count {
    const char* name;
    int calls;
};
Count counts[] = {{"open", 0},   {"openfolder", 0}, {"read", 0}, {"writev", 0}, {"close", 0},
                  {"fsync", 0},  {"syncfs", 0},     {"stat", 0}, {"mkdir", 0},  {"unlink", 0},
                  {"rename", 0}, {"renameat2", 0},  {"link", 0}};

int& count_of(const char* name) {
    for (Count& count : counts) {
        if (std::strcmp(count.name, name) == 0) {
            return count.calls;
        }
    }
    std::abort();
}

// Writes the counts where ROMPACK_TEST_CALL_COUNT says, when the run ends;
// by system calls of its own, which are not counted.
__attribute__((destructor)) void write_counts() {
    const char* path = std::getenv("ROMPACK_TEST_CALL_COUNT");
    if (path == nullptr) {
        return;
    }
    const int fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd < 0) {
        return;
    }
    for (const Count& count : counts) {
        char line[64];
        const int length = std::snprintf(line, sizeof line, "%s %d\n", count.name, count.calls);
        syscall(SYS_write, fd, line, static_cast<std::size_t>(length));
    }
    syscall(SYS_close, fd);
}

// What to do in this call, the next of `name`: what the first setting of
// ROMPACK_TEST_FAIL that names it says.
Action action_for(const char* name, int default_error) {
    int& count = count_of(name);
    ++count;
    for (const char* setting = std::getenv("ROMPACK_TEST_FAIL"); setting != nullptr;) {
        const Action action = action_in(setting, name, count, default_error);
        if (action.kind != Action::none) {
            return action;
        }
        setting = std::strchr(setting, ',');
        setting = setting == nullptr ? nullptr : setting + 1;
    }
    return {};
}

// Appends `line` to the trace file, if there is one; by system calls of its
// own, so that tracing is not traced.
void trace(const char* line) {
    const char* path = std::getenv("ROMPACK_TEST_TRACE");
    if (path == nullptr) {
        return;
    }
    const int saved = errno;
    const int fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd >= 0) {
        syscall(SYS_write, fd, line, std::strlen(line));
        syscall(SYS_write, fd, "\n", 1);
        syscall(SYS_close, fd);
    }
    errno = saved;
}

template <typename Real>
Real real_call(const char* name) {
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

// Fails the call as `action` says: -1 with errno set, or 0 to go on.
int failed(const Action& action) {
    if (action.kind == Action::fail) {
        errno = action.error;
        return -1;
    }
    return 0;
}

}  // namespace

extern "C" ssize_t writev(int fd, const struct iovec* vectors, int count) {
    static const auto real = real_call<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const Action action = action_for("writev", ENOSPC);
    if (failed(action) != 0) {
        return -1;
    }
    const ssize_t written = real(fd, vectors, count);
    if (action.kind == Action::grow && written > 0) {
        const off_t end = lseek(fd, 0, SEEK_END);
        if (end < 0 || pwrite(fd, "!", 1, end) != 1) {
            std::abort();
        }
    }
    if (written >= 0) {
        trace(fd == STDOUT_FILENO ? "stdout" : "writev");
    }
    return written;
}

extern "C" int fsync(int fd) {
    static const auto real = real_call<int (*)(int)>("fsync");
    if (failed(action_for("fsync", EIO)) != 0) {
        return -1;
    }
    const int result = real(fd);
    struct stat info {};
    if (result == 0) {
        // By the system call itself, so that the look is not counted as a stat.
        const bool folder = syscall(SYS_fstat, fd, &info) == 0 && S_ISDIR(info.st_mode);
        trace(folder ? "fsync folder" : "fsync file");
    }
    return result;
}

extern "C" int syncfs(int fd) {
    static const auto real = real_call<int (*)(int)>("syncfs");
    if (failed(action_for("syncfs", EIO)) != 0) {
        return -1;
    }
    const int result = real(fd);
    if (result == 0) {
        trace("syncfs");
    }
    return result;
}

namespace {

// The shared part of open and open64: a folder's open is counted as
// "openfolder", and every open as "open" too.
template <typename Real>
int open_call(Real real, const char* path, int flags, mode_t mode) {
    if ((flags & O_DIRECTORY) != 0 && failed(action_for("openfolder", EIO)) != 0) {
        return -1;
    }
    if (failed(action_for("open", EIO)) != 0) {
        return -1;
    }
    return real(path, flags, mode);
}

// The same for a call on a path or descriptor that is only counted and failed.
template <typename Real, typename... Args>
auto plain_call(const char* name, Real real, Args... args) {
    if (failed(action_for(name, EIO)) != 0) {
        return static_cast<decltype(real(args...))>(-1);
    }
    return real(args...);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
    static const auto real = real_call<int (*)(const char*, int, ...)>("open");
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
    va_end(arguments);
    return open_call(real, path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
    static const auto real = real_call<int (*)(const char*, int, ...)>("open64");
    va_list arguments;
    va_start(arguments, flags);
    const auto mode = static_cast<mode_t>(va_arg(arguments, unsigned int));
    va_end(arguments);
    return open_call(real, path, flags, mode);
}

extern "C" ssize_t read(int fd, void* buffer, size_t room) {
    static const auto real = real_call<ssize_t (*)(int, void*, size_t)>("read");
    return plain_call("read", real, fd, buffer, room);
}

extern "C" int close(int fd) {
    static const auto real = real_call<int (*)(int)>("close");
    if (failed(action_for("close", EIO)) != 0) {
        real(fd);  // as on Linux: the descriptor is gone whatever close says
        return -1;
    }
    return real(fd);
}

extern "C" int stat(const char* path, struct stat* info) {
    static const auto real = real_call<int (*)(const char*, struct stat*)>("stat");
    return plain_call("stat", real, path, info);
}

extern "C" int lstat(const char* path, struct stat* info) {
    static const auto real = real_call<int (*)(const char*, struct stat*)>("lstat");
    return plain_call("stat", real, path, info);
}

extern "C" int fstat(int fd, struct stat* info) {
    static const auto real = real_call<int (*)(int, struct stat*)>("fstat");
    return plain_call("stat", real, fd, info);
}

extern "C" int mkdir(const char* path, mode_t mode) {
    static const auto real = real_call<int (*)(const char*, mode_t)>("mkdir");
    return plain_call("mkdir", real, path, mode);
}

extern "C" int unlink(const char* path) {
    static const auto real = real_call<int (*)(const char*)>("unlink");
    return plain_call("unlink", real, path);
}

extern "C" int rename(const char* from, const char* to) {
    static const auto real = real_call<int (*)(const char*, const char*)>("rename");
    if (failed(action_for("rename", EIO)) != 0) {
        return -1;
    }
    const int result = real(from, to);
    if (result == 0) {
        trace("rename");
    }
    return result;
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                         unsigned int flags) {
    static const auto real =
        real_call<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (failed(action_for("renameat2", EIO)) != 0) {
        return -1;
    }
    const int result = real(from_folder, from, to_folder, to, flags);
    if (result == 0) {
        trace("renameat2");
    }
    return result;
}

extern "C" int link(const char* from, const char* to) {
    static const auto real = real_call<int (*)(const char*, const char*)>("link");
    if (failed(action_for("link", EIO)) != 0) {
        return -1;
    }
    const int result = real(from, to);
    if (result == 0) {
        trace("link");
    }
    return result;
}
