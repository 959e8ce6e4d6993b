#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/file_calls.h"

namespace rompack::file_system {

namespace {

// open() tried again when a signal interrupts it; -1 with errno set on failure.
int open_raw(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// 0, or the errno value of the failure. Allocates nothing, so that the
// last write of a run, standard output's, cannot fail for want of memory: the
// pieces go a batch of vectors at a time from an array on the stack.
int write_pieces(int fd, std::span<const ByteView> pieces) {
    constexpr std::size_t batch = 64;
    std::size_t piece = 0;  // the first piece not wholly written
    std::size_t done = 0;   // of it, the bytes written
    while (piece < pieces.size()) {
        std::array<iovec, batch> vectors;
        int count = 0;
        for (std::size_t k = piece; k < pieces.size() && count < static_cast<int>(batch); ++k) {
            const std::size_t skip = k == piece ? done : 0;
            if (pieces[k].size() > skip) {
                vectors[static_cast<std::size_t>(count++)] = {
                    const_cast<std::uint8_t*>(pieces[k].data() + skip), pieces[k].size() - skip};
            }
        }
        if (count == 0) {
            return 0;  // only empty pieces are left
        }
        const ssize_t n = ::writev(fd, vectors.data(), count);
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
        while (piece < pieces.size() && left >= pieces[piece].size() - done) {
            left -= pieces[piece].size() - done;
            done = 0;
            ++piece;
        }
        done += left;
    }
    return 0;
}

}  // namespace

}  // namespace rompack::file_system

namespace rompack::file_system::platform {

FileHandle standard_input() {
    return STDIN_FILENO;
}

FileHandle standard_output() {
    return STDOUT_FILENO;
}

bool can_name(const std::string&) {
    return true;
}

bool names_a_device(const std::string&) {
    return false;
}

std::string own_reason(int) {
    return "";
}

std::string name_as_opened(const std::string& name) {
    return name;
}

int kind_at(const std::string& path, bool follow_links, Kind& kind, bool& read_only) {
    struct stat info {};
    if ((follow_links ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0) {
        return errno;
    }
    kind = S_ISREG(info.st_mode)   ? Kind::regular
           : S_ISDIR(info.st_mode) ? Kind::folder
                                   : Kind::other;
    read_only = false;  // rename() replaces a read-only file as any other
    return 0;
}

int open_for_reading(const std::string& path, bool only_regular, FileHandle& file,
                     FileFacts& facts) {
    const int fd = open_raw(path, O_RDONLY | (only_regular ? O_NONBLOCK : 0));
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        const int error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        ::close(fd);
        return error;
    }
    facts.regular = S_ISREG(info.st_mode);
    facts.size = static_cast<std::uint64_t>(info.st_size);
    facts.volume = static_cast<std::uint64_t>(info.st_dev);
    facts.number = static_cast<std::uint64_t>(info.st_ino);
    file = fd;
    return 0;
}

int read_some(FileHandle file, std::uint8_t* buffer, std::size_t room, std::size_t& got) {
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

int identity_of(FileHandle file, std::uint64_t& volume, std::uint64_t& number, bool& regular) {
    struct stat info {};
    const int result = ::fstat(static_cast<int>(file), &info);
    regular = result == 0 && S_ISREG(info.st_mode);
    return identity_from(result, info, volume, number);
}

int identity_at(const std::string& path, std::uint64_t& volume, std::uint64_t& number) {
    struct stat info {};
    return identity_from(::stat(path.c_str(), &info), info, volume, number);
}

std::string name_key(const std::string& name) {
    return name;
}

std::uint64_t random_number() {
    std::uint64_t value = 0;
    if (::getentropy(&value, sizeof value) == 0) {
        return value;
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_nsec) ^
           (static_cast<std::uint64_t>(now.tv_sec) << 20) ^
           (static_cast<std::uint64_t>(::getpid()) << 40);
}

int make_folder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 ? 0 : errno;
}

int create_exclusive(const std::string& path, FileHandle& file) {
    const int fd = open_raw(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        return errno;
    }
    file = fd;
    return 0;
}

int write_all(FileHandle file, std::span<const ByteView> pieces) {
    return write_pieces(static_cast<int>(file), pieces);
}

int force_to_disk(FileHandle file) {
    int result;
    do {
        result = ::fsync(static_cast<int>(file));
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

namespace {

// Forces the whole file system that holds the open file `fd` to the disk.
int force_file_system(int fd) {
#ifdef __linux__
    return ::syncfs(fd) == 0 ? 0 : errno;
#else
    static_cast<void>(fd);
    ::sync();
    return 0;
#endif
}

// The same through a descriptor of `entry` itself: a file or folder that
// this run made, which it can open for reading (or, for a file, for writing).
int force_file_system_of(const std::string& entry) {
    int fd = open_raw(entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 && errno == EACCES) {
        fd = open_raw(entry, O_WRONLY | O_NOFOLLOW | O_NONBLOCK);
    }
    if (fd < 0) {
        return errno;
    }
    const int error = force_file_system(fd);
    const int closed = close(fd);
    return error != 0 ? error : closed;
}

}  // namespace

int force_folder_to_disk(const std::string& folder, const std::string& entry, FileHandle written) {
    const int fd = open_raw(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        // A folder that may be written but not read (a drop box, mode 0333)
        // cannot be opened to be forced: the file system is, as a whole.
        if (errno != EACCES) {
            return errno;
        }
        return written != no_file ? force_file_system(static_cast<int>(written))
                                  : force_file_system_of(entry);
    }
    int error = force_to_disk(fd);
    const int closed = close(fd);
    // Some file systems keep no folder of its own to force (EINVAL): the
    // rename is as durable there as it can be.
    if (error == EINVAL || error == EROFS) {
        error = 0;
    }
    return error != 0 ? error : closed;
}

int size_of(FileHandle file, std::uint64_t& size) {
    struct stat info {};
    if (::fstat(static_cast<int>(file), &info) != 0) {
        return errno;
    }
    size = static_cast<std::uint64_t>(info.st_size);
    return 0;
}

int close(FileHandle file) {
    // After EINTR the descriptor is gone on Linux: nothing to try again.
    return ::close(static_cast<int>(file)) == 0 || errno == EINTR ? 0 : errno;
}

int rename_replacing(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

namespace {

// 0 when anything is at `path`, a dangling link included, else the errno
// value that says why not (ENOENT for nothing there).
int look_at(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? 0 : errno;
}

}  // namespace

int rename_if_free(const std::string& from, const std::string& to) {
    // One step that fails where anything is at `to`, where the kernel and the
    // file system have it.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) {
        return errno;
    }
#endif
    // Else a second name that only succeeds where there is none yet, then the
    // first one goes: no moment in which another file could be replaced.
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0) {
            return 0;
        }
        // Two names would stay: the new one goes again, as it was ours.
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    const int error = errno;
    if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS &&
        error != EMLINK) {
        return error;
    }
    // Only on a file system with neither: look, then rename. A file that
    // another program makes between the two would be replaced.
    const int look = look_at(to);
    if (look == 0) {
        return EEXIST;
    }
    if (look != ENOENT) {
        return look;
    }
    return rename_replacing(from, to);
}

int remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

}  // namespace rompack::file_system::platform
