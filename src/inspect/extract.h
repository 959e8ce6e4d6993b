#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "inspect/image_check.h"

namespace rompack::inspect {

// True for a name that can be written as one file inside a folder and stay
// there: not empty, not "." or "..", no '/' or '\', no control character.
bool is_safe_file_name(std::string_view name);

// Writes each program of the report into `folder` (created if missing) as its
// name, with its recorded length of bytes from the image (cut at the image's
// end). Refuses unsafe names and names the platform cannot hold as a plain
// file (on Windows a device name such as CON.COM, or a name with a colon), names already written in
// this call, and files already there unless `force`; each refusal becomes a problem, and nothing is
// written for it. Gives the problems. Raises SystemError when a folder or file
// cannot be created or written.
std::vector<std::string> extract_programs(const ImageReport& report,
                                          std::span<const std::uint8_t> image,
                                          const std::string& folder, bool force);

}  // namespace rompack::inspect
