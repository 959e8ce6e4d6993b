#pragma once

#include <string>

// The help texts of the two programs, with the modes as the table of modes
// has them.
namespace rompack {

// rompack's help, printed after its usage line. Raises std::bad_alloc.
std::string rompack_help();

// romdir's usage line. Raises std::bad_alloc.
std::string romdir_usage();

// romdir's help, printed after its usage line. Raises std::bad_alloc.
std::string romdir_help();

}  // namespace rompack
