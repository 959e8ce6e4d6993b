#pragma once

#include <string>

#include "pack/pack.h"

// rompack's report in words.
namespace rompack {

// The two lines printed after a successful run, each with its newline:
// "'<image>' has successfully been created, containing <count> programs."
// and "There are <free>/<blocks> blocks of 4096 bytes still unused. (= <kib>
// kiByte)".
std::string success_report(const Packed& packed);

}  // namespace rompack
