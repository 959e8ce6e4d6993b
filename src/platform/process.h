#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a program gets from the platform it starts on: its command line, its
// standard output, and the signals (on Windows the console's events) that end it.
namespace rompack::process {

// The command line as UTF-8 words, the program's invocation first. On
// Windows it is read in UTF-16 from the system, so names outside the ANSI
// code page survive; a word that holds an unpaired surrogate, which no UTF-8
// name can hold, raises SystemError ("argument 1 holds an unpaired surrogate
// (U+D800), which no file name in UTF-8 can hold"), as made UTF-8 it would
// name another file.
[[nodiscard]] std::vector<std::string> arguments(int argc, char** argv);

// Makes standard output and standard error carry the program's bytes
// unchanged (no CR added before LF on Windows) and, on a Windows console,
// show UTF-8 correctly, whichever of them is on the console (standard error
// then buffered, to be flushed after each message, so that the console gets
// each whole); the console gets its own code page back when the
// program ends, by returning from main, exit() or the console's Ctrl+C,
// Ctrl+Break or close. On POSIX a write past the file size limit then fails
// with EFBIG ("File too large"), which is said like any failure to write,
// rather than ending the process by SIGXFSZ. Never throws.
void prepare_output();

// Where a user of this platform reads the program's manual: "man rompack",
// or on Windows, where no man pages come in the zip, the page of the manual
// beside the programs that lists its messages ("docs\messages.md in the
// folder of rompack.exe").
[[nodiscard]] std::string manual(std::string_view program);

// True when standard output is a terminal (on Windows a console), where a
// program's bytes would be shown rather than kept. Never throws.
[[nodiscard]] bool standard_output_is_terminal();

// Whether text may be coloured on standard output, for `when` as
// --color=WHEN gives it: "always" (for a pager), "never", or "auto": only on
// a terminal, and neither with NO_COLOR set to anything but "" nor with
// TERM=dumb. On a Windows console the colours are its escape sequences,
// turned on here (the console gets its own mode back when the program ends);
// a console that cannot take them gets none with "auto". Never throws.
[[nodiscard]] bool colour_output(std::string_view when);

// From now on, a signal that ends the process (hang-up, interrupt, quit,
// terminate, a closed pipe, a CPU limit, an alarm, an abort; on
// Windows Ctrl+C, Ctrl+Break and closing the console) first removes the file
// at `path`, then ends the process as it would have. A signal that the
// process ignores stays ignored. One file at a time; call it before the file
// is created, so that no moment is left in which it would stay behind.
void remove_at_signal(const std::string& path);

// Undoes remove_at_signal, once the file has been renamed or removed: a
// signal removes no file, and ends the process as it would have (the
// handler, installed once, stays). Never throws.
void forget_at_signal();

}  // namespace rompack::process
