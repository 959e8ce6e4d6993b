#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <vector>

#include "common/file_system.h"
#include "common/file_system_platform.h"
#include "common/read_to_end.h"
#include "common/system_error.h"

namespace rompack::file_system {

namespace {

bool holds_nul(const std::string& path) {
    return path.find('\0') != std::string::npos;
}

// Closes the descriptor on every path out of a call; close() reports the late
// write errors of some file systems, so the normal path closes explicitly.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    void close(const std::string& context) {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0 && errno != EINTR) {
            throw SystemError(context, errno);
        }
    }

  private:
    int fd_;
};

// open() tried again when a signal interrupts it; -1 with errno set on failure.
int open_raw(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int open_or_throw(const std::string& path, int flags, const std::string& context) {
    if (holds_nul(path)) {
        throw SystemError(context, EINVAL);
    }
    const int fd = open_raw(path, flags);
    if (fd < 0) {
        throw SystemError(context, errno);
    }
    return fd;
}

// 0, or the errno value of the failure.
int write_pieces(int fd, std::span<const ByteView> pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (const ByteView piece : pieces) {
        if (!piece.empty()) {
            vectors.push_back({const_cast<std::uint8_t*>(piece.data()), piece.size()});
        }
    }
    std::size_t next = 0;
    while (next < vectors.size()) {
        const int count = static_cast<int>(std::min<std::size_t>(vectors.size() - next, IOV_MAX));
        const ssize_t n = ::writev(fd, vectors.data() + next, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        // Step over what was written; a short write leaves part of a piece.
        auto left = static_cast<std::size_t>(n);
        while (left > 0) {
            iovec& current = vectors[next];
            if (left >= current.iov_len) {
                left -= current.iov_len;
                ++next;
            } else {
                current.iov_base = static_cast<std::uint8_t*>(current.iov_base) + left;
                current.iov_len -= left;
                left = 0;
            }
        }
    }
    return 0;
}

// Errors of stat() that mean "no regular file by that name" rather than
// "the system could not look".
bool means_no_such_file(int error_number) {
    return error_number == ENOENT || error_number == ENOTDIR || error_number == ENAMETOOLONG ||
           error_number == ELOOP || error_number == EINVAL || error_number == EILSEQ;
}

}  // namespace

bool is_plain_file_name(std::string_view) {
    return true;
}

Bytes read_file(const std::string& path, const std::string& context) {
    Descriptor fd(open_or_throw(path, O_RDONLY, context));
    struct stat info {};
    // The size is only a hint for the buffer: a pipe has none, and a file may grow.
    const bool sized = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
    Bytes data = read_all(static_cast<platform::Native>(fd.get()),
                          sized ? static_cast<std::uint64_t>(info.st_size) : 0, context);
    fd.close(context);
    return data;
}

std::optional<Bytes> read_regular_file(const std::string& path, const std::string& context) {
    if (holds_nul(path)) {
        return std::nullopt;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (means_no_such_file(errno)) {
            return std::nullopt;
        }
        throw SystemError(context, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // O_NONBLOCK: should the name be swapped for a FIFO after the stat, the
    // open still returns at once and the fstat below turns it away.
    const int raw = open_raw(path, O_RDONLY | O_NONBLOCK);
    if (raw < 0) {
        if (means_no_such_file(errno)) {
            return std::nullopt;
        }
        throw SystemError(context, errno);
    }
    Descriptor fd(raw);
    if (::fstat(fd.get(), &info) != 0) {
        throw SystemError(context, errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    Bytes data = read_all(static_cast<platform::Native>(fd.get()),
                          static_cast<std::uint64_t>(info.st_size), context);
    fd.close(context);
    return data;
}

void check_replaceable(const std::string& path) {
    const std::string context = "cannot delete " + path;
    if (holds_nul(path)) {
        throw SystemError(context, EINVAL);
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return;  // nothing there; creating the file reports a bad folder
        }
        throw SystemError(context, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw SystemError(context, EISDIR);
    }
}

}  // namespace rompack::file_system

namespace rompack::file_system::platform {

Native standard_input() {
    return STDIN_FILENO;
}

int open_for_reading(const std::string& path, Native& file, bool& regular, std::uint64_t& size) {
    const int fd = open_raw(path, O_RDONLY);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return error;
    }
    regular = S_ISREG(info.st_mode);
    size = static_cast<std::uint64_t>(info.st_size);
    file = fd;
    return 0;
}

int read_some(Native file, std::uint8_t* buffer, std::size_t room, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(file), buffer, room);
        if (n >= 0) {
            got = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

namespace {

// The device and inode of a stat() that gave `result`, or its errno value.
int identity_from(int result, const struct stat& info, std::uint64_t& volume,
                  std::uint64_t& number) {
    if (result != 0) {
        return errno;
    }
    volume = static_cast<std::uint64_t>(info.st_dev);
    number = static_cast<std::uint64_t>(info.st_ino);
    return 0;
}

}  // namespace

int identity_of(Native file, std::uint64_t& volume, std::uint64_t& number) {
    struct stat info {};
    return identity_from(::fstat(static_cast<int>(file), &info), info, volume, number);
}

int identity_at(const std::string& path, std::uint64_t& volume, std::uint64_t& number) {
    struct stat info {};
    return identity_from(::stat(path.c_str(), &info), info, volume, number);
}

bool names_equal(const std::string& a, const std::string& b) {
    return a == b;
}

int make_folder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

bool is_folder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

int create_exclusive(const std::string& path, Native& file) {
    const int fd = open_raw(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        return errno;
    }
    file = fd;
    return 0;
}

int write_all(Native file, std::span<const ByteView> pieces) {
    return write_pieces(static_cast<int>(file), pieces);
}

int force_to_disk(Native file) {
    int result;
    do {
        result = ::fsync(static_cast<int>(file));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

int size_of(Native file, std::uint64_t& size) {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) != 0) {
        return errno;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

int close(Native file) {
    // After EINTR the descriptor is gone on Linux: nothing to try again.
    return ::close(static_cast<int>(file)) == 0 || errno == EINTR ? 0 : errno;
}

int rename_replacing(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int rename_if_free(const std::string& from, const std::string& to) {
    // A second name that only succeeds where there is none yet, then the
    // first one goes: no moment in which another file could be replaced.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS &&
        error != EMLINK) {
        return error;
    }
    // File systems without links (FAT on a memory card): look, then rename.
    if (something_at(to)) {
        return EEXIST;
    }
    return rename_replacing(from, to);
}

int remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

bool something_at(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace rompack::file_system::platform
