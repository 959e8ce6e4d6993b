#include <fcntl.h>
#include <io.h>
#include <windows.h>
// Needs the definitions of windows.h.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/error.h"
#include "common/invariant.h"

#include "platform/process.h"
#include "platform/windows/text.h"

namespace rompack::process {

namespace {

// The console's handler runs on a thread of its own: the lock keeps it from
// removing the file while the main thread renames it or forgets it.
SRWLOCK lock = SRWLOCK_INIT;
std::wstring pending;
bool armed = false;

BOOL WINAPI remove_and_end(DWORD) {
    AcquireSRWLockExclusive(&lock);
    if (armed) {
        // The file is open with FILE_SHARE_DELETE: it goes when the process
        // closes its handle on the way out.
        DeleteFileW(pending.c_str());
    }
    ReleaseSRWLockExclusive(&lock);
    return FALSE;  // on to the default handler, which ends the process
}

}  // namespace

std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> result;
    std::optional<std::string> refusal;
    for (int k = 0; k < count; ++k) {
        // Made UTF-8, such a word would name another file (U+FFFD in its
        // place): refused, the program's own name but.
        if (const std::optional<wchar_t> lone = windows_text::unpaired_surrogate(words[k]);
            lone && k > 0 && !refusal) {
            constexpr char digits[] = "0123456789ABCDEF";
            std::string code;
            for (int shift = 12; shift >= 0; shift -= 4) {
                code += digits[(static_cast<unsigned>(*lone) >> shift) & 0xFu];
            }
            refusal = "argument " + std::to_string(k) + " holds an unpaired surrogate (U+" + code +
                      "), which no file name in UTF-8 can hold";
        }
        result.push_back(windows_text::to_utf8(words[k]));
    }
    LocalFree(words);
    if (refusal) {
        throw SystemError(std::move(*refusal));
    }
    return result;
}

namespace {

// The console's code page before the program set its own: the console is the
// user's and outlives the program, so it gets it back however the program ends
// but by TerminateProcess.
UINT users_code_page = 0;

void restore_code_page() {
    if (users_code_page != 0) {
        SetConsoleOutputCP(users_code_page);
    }
}

BOOL WINAPI restore_code_page_and_end(DWORD) {
    restore_code_page();
    return FALSE;  // on to the next handler, then the default one, which ends the process
}

}  // namespace

namespace {

bool is_console(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

void prepare_output() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // Unbuffered, the C library hands a console a byte a write, and a byte of
    // a UTF-8 sequence alone shows as garbage: buffered, and flushed after
    // each message (StandardError), each goes whole.
    std::setvbuf(stderr, nullptr, _IOFBF, 64 * 1024);
    // The console's code page, whichever of the two streams shows on it: a
    // message on standard error reaches it with standard output redirected.
    if (is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) {
        const UINT code_page = GetConsoleOutputCP();
        if (code_page != 0 && code_page != CP_UTF8 && SetConsoleOutputCP(CP_UTF8)) {
            users_code_page = code_page;
            std::atexit(restore_code_page);
            SetConsoleCtrlHandler(restore_code_page_and_end, TRUE);
        }
    }
}

namespace {

// The console's mode before escape sequences were turned on, given back as
// its code page is.
DWORD users_console_mode = 0;
bool console_mode_changed = false;

void restore_console_mode() {
    if (console_mode_changed) {
        SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), users_console_mode);
    }
}

BOOL WINAPI restore_console_mode_and_end(DWORD) {
    restore_console_mode();
    return FALSE;
}

// Turns on the console's escape sequences; false where it cannot take them.
bool console_takes_escapes() {
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(out, &mode) == 0) {
        return false;
    }
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) {
        return true;
    }
    if (SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0) {
        return false;
    }
    users_console_mode = mode;
    console_mode_changed = true;
    std::atexit(restore_console_mode);
    SetConsoleCtrlHandler(restore_console_mode_and_end, TRUE);
    return true;
}

}  // namespace

bool colour_output(std::string_view when) {
    if (when == "never") {
        return false;
    }
    const wchar_t* no_colour = _wgetenv(L"NO_COLOR");
    const bool asked_not = no_colour != nullptr && *no_colour != L'\0';
    const bool console = is_console(STD_OUTPUT_HANDLE) && (when == "always" || !asked_not);
    const bool escapes = console && console_takes_escapes();
    return when == "always" || escapes;
}

std::string manual(std::string_view program) {
    return std::string("docs\\") + (program == "romdir" ? "romdir.md" : "messages.md") +
           " in the folder of " + std::string(program) + ".exe";
}

bool standard_output_is_terminal() {
    // A console, not any character device: NUL is one too, and keeps nothing.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void remove_at_signal(const std::string& path) {
    std::wstring wide = windows_text::system_path(path);
    AcquireSRWLockExclusive(&lock);
    const bool was_armed = armed;
    pending = std::move(wide);
    armed = true;
    ReleaseSRWLockExclusive(&lock);
    ROMPACK_INVARIANT(!was_armed);
    SetConsoleCtrlHandler(remove_and_end, TRUE);
}

void forget_at_signal() {
    AcquireSRWLockExclusive(&lock);
    armed = false;
    ReleaseSRWLockExclusive(&lock);
    SetConsoleCtrlHandler(remove_and_end, FALSE);
}

}  // namespace rompack::process
