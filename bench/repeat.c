/* Starts a command COUNT times, one after another, each with standard output
 * and standard error on /dev/null, and waits for each: what /usr/bin/time measures around it is
 * then the command's own cost, start-up included, without a shell's.
 *
 * Exit statuses 1 and 2 are the refusals being measured; any other is a
 * failure.
 *
 *   repeat COUNT COMMAND [ARG...]
 */
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s COUNT COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    const long count = strtol(argv[1], NULL, 10);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (long k = 0; k < count; ++k) {
        pid_t child;
        int status;
        if (posix_spawn(&child, argv[2], &actions, NULL, argv + 2, environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 2) {
            fprintf(stderr, "repeat: %s failed\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
