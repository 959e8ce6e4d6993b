// The least a packer can do: read every file named on the command line into
// memory and write 512 KiB to the first argument. The benchmark compares
// rompack with this.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT FILE...\n", argv[0]);
        return 2;
    }
    std::vector<std::vector<char>> contents;
    for (int k = 2; k < argc; ++k) {
        const int fd = open(argv[k], O_RDONLY);
        if (fd < 0) {
            return 1;
        }
        struct stat info {};
        fstat(fd, &info);
        std::vector<char> data(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t filled = 0;
        for (ssize_t n; (n = read(fd, data.data() + filled, data.size() - filled)) > 0;) {
            filled += static_cast<std::size_t>(n);
            if (filled == data.size()) {
                data.resize(data.size() * 2);
            }
        }
        close(fd);
        data.resize(filled);
        contents.push_back(std::move(data));
    }
    static const char image[512 * 1024] = {};
    unlink(argv[1]);
    const int out = open(argv[1], O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (out < 0 || write(out, image, sizeof image) != static_cast<ssize_t>(sizeof image)) {
        return 1;
    }
    return close(out) == 0 ? 0 : 1;
}
