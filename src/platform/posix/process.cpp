#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "common/invariant.h"
#include "platform/process.h"

namespace rompack::process {

namespace {

// The signals whose default action ends the process and that a user, the
// terminal or the system sends while a run goes on.
constexpr std::array<int, 8> ending_signals{SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,
                                            SIGPIPE, SIGXCPU, SIGALRM, SIGABRT};

// The handler may only read what is set before it can run: the name lives in
// a string that is not touched while the pointer to it is published.
std::string pending_name;
std::atomic<const char*> pending{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

extern "C" void remove_and_end(int signal_number) {
    if (const char* name = pending.load()) {
        ::unlink(name);
    }
    // Raised again with the default action, the signal (held back while this
    // runs) ends the process as soon as this returns.
    ::signal(signal_number, SIG_DFL);
    ::raise(signal_number);
}

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void prepare_output() {
    ::signal(SIGXFSZ, SIG_IGN);
}

std::string manual(std::string_view program) {
    return "man " + std::string(program);
}

bool standard_output_is_terminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

bool colour_output(std::string_view when) {
    if (when != "auto") {
        return when == "always";
    }
    const char* no_colour = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    return (no_colour == nullptr || *no_colour == '\0') &&
           (term == nullptr || std::string_view(term) != "dumb") && ::isatty(STDOUT_FILENO) == 1;
}

void remove_at_signal(const std::string& path) {
    ROMPACK_INVARIANT(pending.load() == nullptr);
    pending_name = path;
    pending.store(pending_name.c_str());
    // Installed once, for the run: with no file pending, the handler ends
    // the process as the signal's own action would, so it need not go.
    static bool handling = false;
    if (handling) {
        return;
    }
    handling = true;

    struct sigaction action {};
    action.sa_handler = remove_and_end;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : ending_signals) {
        sigaddset(&action.sa_mask, signal_number);
    }
    for (const int signal_number : ending_signals) {
        struct sigaction before {};
        if (::sigaction(signal_number, nullptr, &before) == 0 && before.sa_handler == SIG_DFL) {
            static_cast<void>(::sigaction(signal_number, &action, nullptr));
        }
    }
}

void forget_at_signal() {
    pending.store(nullptr);
}

}  // namespace rompack::process
