// Preloaded into the binary under test to make its N-th allocation fail, as
// memory that runs out at that moment would: malloc gives nullptr, and the
// program's operator new raises std::bad_alloc. ROMPACK_TEST_FAIL_ALLOC holds
// N; with ROMPACK_TEST_ALLOC_COUNT set to a file's path, the number of
// allocations the run made is written there when it ends, so that a test can
// fail each in turn. A library of its own, apart from fail_call, and never
// with a sanitizer's runtime, whose allocator it would go around. Only the
// tests set these variables; the tools themselves read no environment.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long allocations = 0;
long failing = -1;  // read at the first allocation
bool ready = false;

void write_count() {
    const char* path = std::getenv("ROMPACK_TEST_ALLOC_COUNT");
    if (path == nullptr) {
        return;
    }
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%ld\n", allocations);
    // By system calls of its own, which allocate nothing.
    const int fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd >= 0) {
        syscall(SYS_write, fd, text, static_cast<std::size_t>(length));
        syscall(SYS_close, fd);
    }
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
    static void* (*real)(std::size_t) = nullptr;
    if (real == nullptr) {
        real = reinterpret_cast<void* (*)(std::size_t)>(dlsym(RTLD_NEXT, "malloc"));
    }
    if (!ready) {
        ready = true;
        const char* setting = std::getenv("ROMPACK_TEST_FAIL_ALLOC");
        failing = setting != nullptr ? std::strtol(setting, nullptr, 10) : -1;
        std::atexit(write_count);
    }
    if (++allocations == failing) {
        return nullptr;
    }
    return real(size);
}
