// Preloaded into the binary under test to make one file call fail, or to
// disturb it, so that a test can stop a run at any step. ROMPACK_TEST_FAIL
// is "<call>:<n>" or "<call>:<n>:<action>", for the n-th call of writev,
// fsync or rename:
//   no action   the call fails: writev with ENOSPC, fsync and rename with EIO;
//   SIGTERM, SIGINT, SIGHUP, SIGPIPE
//               that signal is raised inside the call, which then goes on;
//   grow        writev writes, then one more byte is added at the file's end,
//               as another program might.
// Only the tests set the variable; the tools themselves read no environment.
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum class Action { none, fail, grow };

// What to do in this call, the `count`-th of `name`.
Action action_for(const char* name, int& count) {
    ++count;
    const char* setting = std::getenv("ROMPACK_TEST_FAIL");
    if (setting == nullptr) {
        return Action::none;
    }
    const std::size_t length = std::strlen(name);
    if (std::strncmp(setting, name, length) != 0 || setting[length] != ':') {
        return Action::none;
    }
    char* rest = nullptr;
    if (std::strtol(setting + length + 1, &rest, 10) != count) {
        return Action::none;
    }
    if (*rest == '\0') {
        return Action::fail;
    }
    const char* action = rest + 1;
    if (std::strcmp(action, "grow") == 0) {
        return Action::grow;
    }
    const struct {
        const char* name;
        int number;
    } signals[] = {
        {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}, {"SIGPIPE", SIGPIPE}};
    for (const auto& signal : signals) {
        if (std::strcmp(action, signal.name) == 0) {
            raise(signal.number);
            return Action::none;
        }
    }
    std::fprintf(stderr, "fail_call: unknown action %s\n", action);
    std::abort();
}

template <typename Real>
Real real_call(const char* name) {
    return reinterpret_cast<Real>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t writev(int fd, const struct iovec* vectors, int count) {
    static int calls = 0;
    static const auto real = real_call<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const Action action = action_for("writev", calls);
    if (action == Action::fail) {
        errno = ENOSPC;
        return -1;
    }
    const ssize_t written = real(fd, vectors, count);
    if (action == Action::grow && written > 0) {
        const off_t end = lseek(fd, 0, SEEK_END);
        if (end < 0 || pwrite(fd, "!", 1, end) != 1) {
            std::abort();
        }
    }
    return written;
}

extern "C" int fsync(int fd) {
    static int calls = 0;
    static const auto real = real_call<int (*)(int)>("fsync");
    if (action_for("fsync", calls) == Action::fail) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
    static int calls = 0;
    static const auto real = real_call<int (*)(const char*, const char*)>("rename");
    if (action_for("rename", calls) == Action::fail) {
        errno = EIO;
        return -1;
    }
    return real(from, to);
}
