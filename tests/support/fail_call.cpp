// Preloaded into the binary under test to make one file call fail, so that a
// test can stop a run at any step: ROMPACK_TEST_FAIL="writev:2" makes the
// second writev fail with ENOSPC, "ftruncate:1" the first ftruncate with EIO.
// Only the tests set the variable; the tools themselves read no environment.
#include <dlfcn.h>
#include <errno.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// True when this call, the `count`-th of `name`, is the one to fail.
bool should_fail(const char* name, int& count) {
    ++count;
    const char* setting = std::getenv("ROMPACK_TEST_FAIL");
    if (setting == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    return std::strncmp(setting, name, length) == 0 && setting[length] == ':' &&
           std::atoi(setting + length + 1) == count;
}

}  // namespace

extern "C" ssize_t writev(int fd, const struct iovec* vectors, int count) {
    static int calls = 0;
    if (should_fail("writev", calls)) {
        errno = ENOSPC;
        return -1;
    }
    using Real = ssize_t (*)(int, const struct iovec*, int);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "writev"));
    return real(fd, vectors, count);
}

extern "C" int ftruncate(int fd, off_t length) {
    static int calls = 0;
    if (should_fail("ftruncate", calls)) {
        errno = EIO;
        return -1;
    }
    using Real = int (*)(int, off_t);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ftruncate"));
    return real(fd, length);
}
