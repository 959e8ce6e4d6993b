/*
 * Runs a program as a child process with the streams, environment, folder and limits a test asks
 * for, and gathers what it printed and how it ended. The parent builds the argument and
 * environment arrays and opens any terminal or pipe before it forks, so that the child has only to
 * attach its descriptors, set its limits and exec. An optional second child feeds repeated
 * standard input. The parent then polls, reading the terminal between checks, until the child ends
 * or the deadline passes, and reads the captured files before their temporary folder goes.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

namespace rompack::testing {

std::string program_path(const std::string& binary) {
    return binary;
}

RunResult run_binary(const std::string& binary, const std::vector<std::string>& args,
                     const RunOptions& options) {
    const TempDir capture;
    const std::string out_file = options.stdout_path.value_or((capture.path() / "stdout").string());
    const std::string err_file = (capture.path() / "stderr").string();
    const std::string in_file = options.stdin_path.value_or("/dev/null");

    std::vector<std::string> words{binary};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `words`, which must not grow or change after this
    // loop; execve wants the list to end with a null pointer.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // The test's variables stand before the inherited ones: of two with one name, a lookup that
    // scans from the front finds the test's.
    std::vector<std::string> variables = options.environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        variables.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    // A pseudo-terminal: the child writes to its terminal side, raw (no CR
    // added), and what it writes is read from the master as the run goes on.
    int master = -1;
    int terminal = -1;
    if (options.stdout_terminal) {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
        termios raw{};
        if (terminal < 0 || tcgetattr(terminal, &raw) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        cfmakeraw(&raw);
        // The master must not block, or a read with nothing there would hold up waitpid and the
        // deadline in the loop below.
        if (tcsetattr(terminal, TCSANOW, &raw) != 0 ||
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
    }
    int closed_pipe[2] = {-1, -1};
    if (options.stdout_closed_pipe) {
        if (pipe(closed_pipe) != 0) {
            throw std::runtime_error("pipe failed");
        }
        // With no reader left, a write by the child raises SIGPIPE, or fails with EPIPE where the
        // options ignore that signal.
        close(closed_pipe[0]);
    }

    int endless[2] = {-1, -1};
    pid_t filler = -1;
    if (options.stdin_repeated) {
        if (pipe(endless) != 0) {
            throw std::runtime_error("pipe failed");
        }
        filler = fork();
        if (filler < 0) {
            throw std::runtime_error("fork failed");
        }
        if (filler == 0) {
            // Writes until the reader goes.
            signal(SIGPIPE, SIG_IGN);
            close(endless[0]);
            const std::string& text = *options.stdin_repeated;
            // With SIGPIPE ignored, a write after the reader has gone returns -1 and ends the
            // loop; an empty text ends it at once.
            while (write(endless[1], text.data(), text.size()) > 0) {
            }
            _exit(0);
        }
        close(endless[1]);
    }

    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child == 0) {
        // Only async-signal-safe calls from here to exec.
        const int in = options.stdin_repeated ? endless[0] : open(in_file.c_str(), O_RDONLY);
        const int out = options.stdout_terminal ? terminal
                        : options.stdout_closed_pipe
                            ? closed_pipe[1]
                            : open(out_file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int err = open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The files were opened before chdir, so relative stream paths count from the test's
        // folder, but a relative program path from options.cwd, as execve comes after.
        if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 ||
            dup2(err, 2) < 0 || chdir(options.cwd.c_str()) != 0) {
            _exit(127);
        }
        // A test that ends a run by a signal wants no core file in its folder.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        for (const int ignored : options.ignored_signals) {
            signal(ignored, SIG_IGN);
        }
        // The limit holds for the captured stdout and stderr files as well.
        if (options.file_size_limit) {
            const rlimit limit{*options.file_size_limit, *options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                _exit(127);
            }
        }
        if (options.address_space_limit) {
            const rlimit limit{*options.address_space_limit, *options.address_space_limit};
            if (setrlimit(RLIMIT_AS, &limit) != 0) {
                _exit(127);
            }
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }

    if (options.stdout_closed_pipe) {
        close(closed_pipe[1]);
    }
    // The child must be the pipe's only reader: a copy left open here would keep the filler
    // blocked in write, and the waitpid for it below would never return.
    if (options.stdin_repeated) {
        close(endless[0]);
    }

    RunResult result;
    std::string shown;  // what the terminal got
    const auto read_terminal = [&] {
        char buffer[4096];
        for (ssize_t n; master >= 0 && (n = read(master, buffer, sizeof buffer)) > 0;) {
            shown.append(buffer, static_cast<std::size_t>(n));
        }
    };
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(options.timeout_seconds);
    int status = 0;
    for (;;) {
        read_terminal();
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught, so the blocking wait ends; a run stopped here usually
            // reports that signal beside timed_out.
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.timed_out = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (filler > 0) {
        // The pipe has no reader left: the filler ends by itself.
        waitpid(filler, nullptr, 0);
    }
    if (WIFEXITED(status)) {
        result.exit_status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    if (terminal >= 0) {
        // Fetches what the child wrote between the loop's last read and its end.
        read_terminal();
        close(terminal);
        close(master);
    }
    result.out = options.stdout_terminal                             ? shown
                 : options.stdout_path || options.stdout_closed_pipe ? ""
                                                                     : read_whole_file(out_file);
    result.err = read_whole_file(err_file);
    return result;
}

}  // namespace rompack::testing
