// Runs a program on this console and tells what it left of the console's
// output code page, which the console shares with every program on it:
//   console_code_page RESULT_FILE [--break] PROGRAM [ARGUMENT...]
// sets the code page to 850, runs PROGRAM, waits for it, and writes
// "exit <status> code page <page>" to RESULT_FILE. With --break, PROGRAM's
// first argument is taken over by a pipe that is never written, so PROGRAM
// waits reading it; the code page it set meanwhile is noted ("during <page>
// "), and it is ended by Ctrl+C. Windows only; it needs a console of its own
// (under wine, one on a terminal, such as script(1) gives), as Ctrl+C goes to
// every program on it.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring quoted(const std::wstring& word) {
    std::wstring result = L"\"";
    for (const wchar_t c : word) {
        result += c == L'"' ? L"\\\"" : std::wstring(1, c);
    }
    return result + L"\"";
}

int report(const wchar_t* file, const char* text) {
    if (FILE* out = _wfopen(file, L"wb")) {
        std::fputs(text, out);
        std::fclose(out);
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return 2;
    }
    const wchar_t* result_file = argv[1];
    int next = 2;
    const bool with_break = std::wstring(argv[next]) == L"--break";
    next += with_break ? 1 : 0;
    if (!SetConsoleOutputCP(850)) {
        return report(result_file, "no console");
    }
    std::wstring command;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    for (int k = next; k < argc; ++k) {
        std::wstring word = argv[k];
        if (with_break && k == next + 1) {
            word = L"\\\\.\\pipe\\console-code-page-" + std::to_wstring(GetCurrentProcessId());
            pipe = CreateNamedPipeW(word.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                    4096, 0, nullptr);
        }
        command += (k > next ? L" " : L"") + quoted(word);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        return report(result_file, "cannot start");
    }
    std::string during;
    if (with_break) {
        ConnectNamedPipe(pipe, nullptr);  // the program has opened the list
        Sleep(300);                       // and waits reading it
        during = "during " + std::to_string(GetConsoleOutputCP()) + " ";
        // This program stays; the one waiting on the pipe ends as a user's Ctrl+C ends it.
        SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
        if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
            TerminateProcess(process.hProcess, 99);
            return report(result_file, "no Ctrl+C");
        }
    }
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 99);
        return report(result_file, "did not end");
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    const std::string text = during + "exit " + std::to_string(status) + " code page " +
                             std::to_string(GetConsoleOutputCP());
    return report(result_file, text.c_str());
}
