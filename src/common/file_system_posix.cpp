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
#include "common/invariant.h"
#include "common/process.h"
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

std::uint64_t size_of(int fd, const std::string& context) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw SystemError(context, errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

Bytes read_all(int fd, std::uint64_t size_hint, const std::string& context) {
    return read_to_end(size_hint, context, [&](std::uint8_t* buffer, std::size_t room) {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, room);
            if (n >= 0) {
                return static_cast<std::size_t>(n);
            }
            if (errno != EINTR) {
                throw SystemError(context, errno);
            }
        }
    });
}

void write_pieces(int fd, std::span<const ByteView> pieces, const std::string& context) {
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
            throw SystemError(context, errno);
        }
        if (n == 0) {
            throw SystemError(context, EIO);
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
    Bytes data = read_all(fd.get(), sized ? static_cast<std::uint64_t>(info.st_size) : 0, context);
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
    Bytes data = read_all(fd.get(), static_cast<std::uint64_t>(info.st_size), context);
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

void remove_file(const std::string& path) {
    check_replaceable(path);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        throw SystemError("cannot delete " + path, errno);
    }
}

bool create_new_file(const std::string& path, std::span<const ByteView> pieces) {
    const std::string context = "cannot create " + path;
    if (holds_nul(path)) {
        throw SystemError(context, EINVAL);
    }
    const int raw = open_raw(path, O_WRONLY | O_CREAT | O_EXCL);
    if (raw < 0) {
        if (errno == EEXIST) {
            return false;
        }
        throw SystemError(context, errno);
    }
    Descriptor fd(raw);
    const std::string write_context = "cannot write " + path;
    write_pieces(fd.get(), pieces, write_context);
    fd.close(write_context);
    return true;
}

PendingFile::PendingFile(const std::string& path, std::span<const ByteView> pieces) : path_(path) {
    const std::string context = "cannot create " + path;
    if (holds_nul(path)) {
        throw SystemError(context, EINVAL);
    }
    int raw = -1;
    for (int attempt = 1; raw < 0; ++attempt) {
        // Known to the signal handler before it exists, so that no moment is
        // left in which the file would stay behind.
        temporary_.name = temporary_path_beside(path);
        process::remove_at_signal(temporary_.name);
        raw = open_raw(temporary_.name, O_WRONLY | O_CREAT | O_EXCL);
        if (raw < 0) {
            const int error = errno;
            temporary_.name.clear();  // not ours to remove
            process::forget_at_signal();
            if (error != EEXIST || attempt == 100) {
                throw SystemError(context, error);
            }
        }
    }
    Descriptor fd(raw);
    const std::string write_context = "cannot write " + path;
    write_pieces(fd.get(), pieces, write_context);
    // On the disk before the rename, so that a power cut leaves the old file
    // or the whole new one under the name, never a file of zeros or less.
    int result;
    do {
        result = ::fsync(fd.get());
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        throw SystemError(write_context, errno);
    }
    if (size_of(fd.get(), write_context) != total_size(pieces)) {
        throw SystemError(write_context + ": another program changed it while it was written");
    }
    fd.close(write_context);
}

void PendingFile::put_in_place() {
    ROMPACK_INVARIANT(!temporary_.name.empty());
    if (::rename(temporary_.name.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        struct stat info {};
        const bool something_there = ::lstat(path_.c_str(), &info) == 0;
        throw SystemError((something_there ? "cannot delete " : "cannot create ") + path_, error);
    }
    temporary_.name.clear();
    process::forget_at_signal();
}

PendingFile::Temporary::~Temporary() {
    if (!name.empty()) {
        ::unlink(name.c_str());
        process::forget_at_signal();
    }
}

void create_folders(const std::string& path) {
    const std::string context = "cannot create " + path;
    if (holds_nul(path)) {
        throw SystemError(context, EINVAL);
    }
    // Each folder from the top down; one that is there, or a link to one, is fine.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string folder = path.substr(0, end);
        if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            throw SystemError(context, errno);
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        throw SystemError(context, errno);
    }
    if (!S_ISDIR(info.st_mode)) {
        throw SystemError(context, ENOTDIR);
    }
}

}  // namespace rompack::file_system
