#include <windows.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/windows/text.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace rompack::testing {

namespace {

// An argument as UTF-16: its UTF-8, but for a surrogate written as UTF-8
// would write it (ED A0 80 for U+D800, as WTF-8 does), which becomes that
// lone code unit, so that a test can hand a program what no UTF-8 holds.
std::wstring wide_argument(const std::string& utf8) {
    std::wstring wide;
    std::size_t from = 0;
    for (std::size_t at = 0; at + 2 < utf8.size(); ++at) {
        const auto b0 = static_cast<unsigned char>(utf8[at]);
        const auto b1 = static_cast<unsigned char>(utf8[at + 1]);
        const auto b2 = static_cast<unsigned char>(utf8[at + 2]);
        if (b0 == 0xED && b1 >= 0xA0 && b1 <= 0xBF && b2 >= 0x80 && b2 <= 0xBF) {
            wide += windows_text::to_wide(std::string_view(utf8).substr(from, at - from));
            wide += static_cast<wchar_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F));
            at += 2;
            from = at + 1;
        }
    }
    return wide + windows_text::to_wide(std::string_view(utf8).substr(from));
}

// One word of a command line as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& word) {
    // Backslashes are held back until the next character shows what they mean. Before a quote they
    // are doubled and one more escapes the quote, so one backslash and a quote become three
    // backslashes and a quote; before other characters they stay as they are.
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // Trailing backslashes meet the closing quote, so they are doubled; otherwise the last would
    // escape it and join this word to the next.
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

HANDLE inheritable(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    return CreateFileW(file.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &security, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string program_path(const std::string& binary) {
    if (binary.empty() || binary[0] != '/') {
        return binary;
    }
    // Wine by default shows the Unix root as drive Z:, so "/build/rompack" becomes
    // "Z:\build\rompack".
    std::string path = "Z:" + binary;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

RunResult run_binary(const std::string& binary, const std::vector<std::string>& args,
                     const RunOptions& options) {
    const TempDir capture;
    const std::filesystem::path out_file = capture.path() / "stdout";
    const std::filesystem::path err_file = capture.path() / "stderr";

    std::wstring command_line = quoted(windows_text::to_wide(program_path(binary)));
    for (const std::string& arg : args) {
        command_line += L" " + quoted(wide_argument(arg));
    }
    const HANDLE in =
        inheritable(options.stdin_path ? std::filesystem::path(*options.stdin_path) : "NUL",
                    GENERIC_READ, OPEN_EXISTING);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (options.stdout_closed_pipe) {
        // A pipe whose reading end is closed before the program starts.
        SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
        HANDLE reading = INVALID_HANDLE_VALUE;
        if (!CreatePipe(&reading, &out, &security, 0)) {
            throw std::runtime_error("pipe failed");
        }
        CloseHandle(reading);
    } else {
        out = options.stdout_path ? inheritable(*options.stdout_path, FILE_APPEND_DATA, OPEN_ALWAYS)
                                  : inheritable(out_file, GENERIC_WRITE, CREATE_ALWAYS);
    }
    const HANDLE err = inheritable(err_file, GENERIC_WRITE, CREATE_ALWAYS);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const std::wstring cwd = options.cwd.wstring();
    // Under wine, starting a process now and then fails for a moment while
    // many start at once; a few more tries tell that from a real failure.
    BOOL started = FALSE;
    DWORD error = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        if (attempt > 0) {
            Sleep(200);
        }
        started = CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                 cwd.c_str(), &startup, &process);
        error = started ? 0 : GetLastError();
    }
    CloseHandle(in);
    CloseHandle(out);
    CloseHandle(err);
    if (!started) {
        throw std::runtime_error("cannot start " + program_path(binary) + ": error " +
                                 std::to_string(error));
    }
    RunResult result;
    const DWORD waited =
        WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeout_seconds) * 1000u);
    if (waited == WAIT_TIMEOUT) {
        TerminateProcess(process.hProcess, 9);
        WaitForSingleObject(process.hProcess, INFINITE);
        result.timed_out = true;
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // An abort() ends a Windows process with status 3.
    result.exit_status = static_cast<int>(code);
    result.out = options.stdout_path || options.stdout_closed_pipe ? "" : read_whole_file(out_file);
    result.err = read_whole_file(err_file);
    return result;
}

}  // namespace rompack::testing
