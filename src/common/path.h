#pragma once

#include <string>
#include <string_view>

namespace rompack::path {

// The two path syntaxes we know. On posix only '/' separates components and a
// backslash is an ordinary character of a name. On drive_letter both '/' and
// '\' separate, '\' is written, and a drive prefix such as "C:" may lead.
enum class Syntax { posix, drive_letter };

// The syntax of the platform this program was built for.
#ifdef _WIN32
inline constexpr Syntax native = Syntax::drive_letter;
#else
inline constexpr Syntax native = Syntax::posix;
#endif

// The normalized form of a path: its root, then its components with repeated
// separators, "." components and a trailing separator dropped, the syntax's
// own separator written, ".." kept as written, and "." for a path that is
// left empty. The roots: "/" and a leading pair "//" on posix; on
// drive_letter a drive ("C:" or "C:\"), the current drive's root "\", a
// share "\\server\share", and a verbatim or device prefix with what it names
// ("\\?\C:\", "\\?\UNC\server\share\", "\\.\C:\", "\\.\UNC\server\share\"), kept as written but
// for its separators. Nothing is looked up on disk.
std::string normalize(std::string_view path, Syntax syntax = native);

// True when the path names the same place from every working directory: it
// starts at "/" or "//", or on drive_letter at a drive's root, a share, a
// verbatim or a device prefix; "\GAMES" and "C:GAMES" do not.
bool is_absolute(std::string_view path, Syntax syntax = native);

// The root the normalized path starts with ("" for a relative one), as
// normalize writes it: "/", "C:", "C:\", "\", "\\server\share", "\\?\C:\".
std::string root(std::string_view path, Syntax syntax = native);

// `relative` read from the folder `base`, normalized. An absolute `relative`
// wins; on drive_letter so does one with a drive of its own, and one that
// starts at the current drive's root ("\GAMES") takes the whole root of
// `base`, whichever kind it is ("C:", "\\server\share", "\\?\C:\"). An
// empty `base` stands for the working directory.
std::string join(std::string_view base, std::string_view relative, Syntax syntax = native);

// The last component of the normalized path: "HELLO.COM" of "games/HELLO.COM",
// "" of "/" or "C:\", "." of ".".
std::string final_component(std::string_view path, Syntax syntax = native);

// The same as a view into `path` (or of "." or ""), for a caller that
// needs no copy of a long path's name.
std::string_view final_component_view(std::string_view path, Syntax syntax = native);

// The normalized path without its last component: "games" of "games/list.txt",
// "/" of "/list.txt", and "" (the working directory) of "list.txt".
std::string parent(std::string_view path, Syntax syntax = native);

// The verbatim form ("\\?\C:\...", "\\?\UNC\server\share\...") of an
// absolute drive_letter path that the system has already made full (no "."
// or "..", every separator '\'), in which Windows reads a path of any length
// as written. A verbatim or device path stays as it is, and so does anything
// else that is not a drive's or a share's full path.
std::string verbatim(std::string_view full);

}  // namespace rompack::path
