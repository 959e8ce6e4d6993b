#pragma once

#include <string>
#include <string_view>

// Which names and paths may stand for a file, side by side, from the
// loosest rule to the one romdir asks of every name it writes. All are pure
// rules over the text; none looks at a disk.
namespace rompack {

// True when the platform lets `path` name a file at all: always on POSIX; on
// Windows not when its root leads to a device (\\.\pipe\..., \\?\GLOBALROOT\...)
// or a component after the root is a device name (CON, NUL, COM1, AUX.COM
// ...) or holds a character no file name holds (< > : " | ? * or a control
// character). A path for which it is false names no file: it is never opened.
bool platform_can_name(std::string_view path);

// True for a name that stays one file inside any folder, on every platform:
// not empty, not "." or "..", no '/' or '\', no control character. Never
// throws.
bool stays_in_its_folder(std::string_view name);

// True when `name` may be written as one file in a folder here: it stays in
// its folder, starts at no root, is not the folder or its parent as the
// platform opens it (Windows drops trailing dots and spaces, so "...", ". ."
// and ".. " are), and the platform can name it.
bool may_write_file_named(std::string_view name);

// The name as the platform opens it: on Windows without its trailing dots
// and spaces ("A." is "A"), elsewhere as it is.
std::string file_name_as_opened(std::string_view name);

}  // namespace rompack
