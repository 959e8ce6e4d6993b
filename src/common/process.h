#pragma once

#include <string>
#include <vector>

// What a program gets from the platform it starts on: its command line and
// its standard output.
namespace rompack::process {

// The command line as UTF-8 words, the program's invocation first. On
// Windows it is read in UTF-16 from the system, so names outside the ANSI
// code page survive. Raises std::bad_alloc.
std::vector<std::string> arguments(int argc, char** argv);

// Makes standard output and standard error carry the program's bytes
// unchanged (no CR added before LF on Windows) and, on a Windows console,
// show UTF-8 correctly. Never throws.
void prepare_output();

}  // namespace rompack::process
