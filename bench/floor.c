/* The least a packer can do, in C without the C++ runtime: read each file
 * named on the command line once, copy it into a 512 KiB image in memory,
 * and write the image once to a new file beside OUTPUT, forced to the disk
 * and renamed over OUTPUT, then force the folder to the disk, as rompack
 * does so that no run, failed or cut short by a power cut, leaves a wrong
 * image under the name, or the old one after it said the new one is there.
 * The benchmark compares rompack with this. OUTPUT is a name in the working
 * folder.
 *
 *   floor OUTPUT FILE...
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static unsigned char image[512 * 1024];

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUTPUT FILE...\n", argv[0]);
        return 2;
    }
    size_t offset = 0;
    for (int k = 2; k < argc; ++k) {
        const int fd = open(argv[k], O_RDONLY | O_CLOEXEC);
        struct stat info;
        if (fd < 0 || fstat(fd, &info) != 0) {
            return 1;
        }
        unsigned char* data = malloc((size_t)info.st_size + 1);
        size_t filled = 0;
        for (ssize_t n; (n = read(fd, data + filled, (size_t)info.st_size + 1 - filled)) > 0;) {
            filled += (size_t)n;
        }
        close(fd);
        if (offset + filled > sizeof image) {
            return 1;
        }
        memcpy(image + offset, data, filled);
        offset += (filled + 4096) / 4096 * 4096;
        free(data);
    }
    char temporary[4096];
    snprintf(temporary, sizeof temporary, "%s.floor-%d.tmp", argv[1], (int)getpid());
    const int out = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 || write(out, image, sizeof image) != (ssize_t)sizeof image || fsync(out) != 0 ||
        close(out) != 0 || rename(temporary, argv[1]) != 0) {
        unlink(temporary);
        return 1;
    }
    const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 || fsync(folder) != 0 || close(folder) != 0) {
        return 1;
    }
    return 0;
}
