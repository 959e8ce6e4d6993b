#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "input/config.h"

namespace rompack {

// The usage line for a program invoked as `command`, with its newline.
std::string usage_line(std::string_view command);

// The two lines printed after a successful run, each with its newline.
std::string success_report(std::string_view outputfile, std::size_t count, std::int64_t free_blocks,
                           const ModeConfig& config);

}  // namespace rompack
