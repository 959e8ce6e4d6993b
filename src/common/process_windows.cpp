/*
 * Takes the command line from the system in UTF-16 and converts it word by word, and switches the
 * standard streams to binary mode.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// Needs the definitions of windows.h.
#include <shellapi.h>

#include <cstdio>

#include "common/process.h"
#include "common/windows_text.h"

namespace rompack::process {

std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    // When the system cannot split the line, the words given to main stand in.
    if (words == nullptr) {
        return {argv, argv + argc};
    }
    std::vector<std::string> result;
    for (int k = 0; k < count; ++k) {
        result.push_back(windows_text::to_utf8(words[k]));
    }
    // The pointers and their words are one block, so a single call frees them, after the last
    // conversion.
    LocalFree(words);
    return result;
}

void prepare_output() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A file or a pipe has no code page to set.
    if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) {
        SetConsoleOutputCP(CP_UTF8);
    }
}

}  // namespace rompack::process
