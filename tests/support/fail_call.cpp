// Preloaded into the binary under test to make one file call fail, or to
// disturb it, so that a test can stop a run at any step. ROMPACK_TEST_FAIL
// holds settings separated by commas, each "<call>:<n>" or
// "<call>:<n>:<action>", for the n-th call (or with "*" every call) of
// writev, fsync, rename, renameat2 or link:
//   no action   the call fails: writev with ENOSPC, the others with EIO;
//   EINVAL, EPERM, EXDEV
//               the call fails with that error instead, as on a file system
//               that lacks what the call asks for;
//   SIGTERM, SIGINT, SIGHUP, SIGPIPE
//               that signal is raised inside the call, which then goes on;
//   grow        writev writes, then one more byte is added at the file's end,
//               as another program might.
// With ROMPACK_TEST_TRACE set to a file's path, each of those calls appends a
// line to that file when it succeeds: "writev" ("stdout" for one to standard
// output), "fsync file", "fsync folder", "rename", "renameat2", "link", so
// that a test sees the order of the steps.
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
    } errors[] = {{"EINVAL", EINVAL}, {"EPERM", EPERM}, {"EXDEV", EXDEV}};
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

// What to do in this call, the `count`-th of `name`: what the first setting
// of ROMPACK_TEST_FAIL that names it says.
Action action_for(const char* name, int& count, int default_error) {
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
    static int calls = 0;
    static const auto real = real_call<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const Action action = action_for("writev", calls, ENOSPC);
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
    static int calls = 0;
    static const auto real = real_call<int (*)(int)>("fsync");
    if (failed(action_for("fsync", calls, EIO)) != 0) {
        return -1;
    }
    const int result = real(fd);
    struct stat info {};
    if (result == 0) {
        trace(fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? "fsync folder" : "fsync file");
    }
    return result;
}

extern "C" int rename(const char* from, const char* to) {
    static int calls = 0;
    static const auto real = real_call<int (*)(const char*, const char*)>("rename");
    if (failed(action_for("rename", calls, EIO)) != 0) {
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
    static int calls = 0;
    static const auto real =
        real_call<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    if (failed(action_for("renameat2", calls, EIO)) != 0) {
        return -1;
    }
    const int result = real(from_folder, from, to_folder, to, flags);
    if (result == 0) {
        trace("renameat2");
    }
    return result;
}

extern "C" int link(const char* from, const char* to) {
    static int calls = 0;
    static const auto real = real_call<int (*)(const char*, const char*)>("link");
    if (failed(action_for("link", calls, EIO)) != 0) {
        return -1;
    }
    const int result = real(from, to);
    if (result == 0) {
        trace("link");
    }
    return result;
}
