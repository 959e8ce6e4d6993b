#pragma once

#include <string>

// The help texts of the two programs, with the modes as the table of modes
// has them.
namespace rompack {

// rompack's help, printed after its usage line.
std::string rompack_help();

// romdir's usage line.
std::string romdir_usage();

// romdir's help, printed after its usage line.
std::string romdir_help();

}  // namespace rompack
