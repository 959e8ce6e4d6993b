#pragma once

#include <string>
#include <string_view>

// The help texts of the two programs, with the modes as the table of modes
// has them.
namespace rompack {

// The usage line for a program invoked as `command`, with its newline.
std::string usage_line(std::string_view command);

// rompack's help, printed after its usage line.
std::string rompack_help();

// The usage of rompack --update, two lines, printed after its mistakes.
std::string update_usage();

// romdir's usage line.
std::string romdir_usage();

// romdir's help, printed after its usage line.
std::string romdir_help();

}  // namespace rompack
