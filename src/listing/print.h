#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/file_content.h"
#include "common/output.h"
#include "inspect/image_check.h"

// romdir --print: the bytes of one program of an image, as --extract writes
// them, on standard output and nothing else.
namespace rompack::inspect {

// What --print asks for.
struct PrintRequest {
    std::string image;                   // the operand
    std::string name;                    // the program's name, or #N for its entry
    std::optional<std::string> compare;  // the list whose true lengths apply
    bool force = false;                  // bytes in doubt are written too
    bool ignore_case = false;            // the name matches whatever the letter case
};

// What --print found: the image as read, the bytes of the program in it
// when they may be written, what is said of it (lines for standard error,
// each without the program's name), and the exit status: 1 when the bytes
// are in doubt (then written only with force), or when no program is
// chosen; 2 when a file could not be read.
struct Printed {
    Bytes image;
    std::optional<ByteSpan> program;
    std::vector<std::string> said;
    int status = 0;
};

// Reads the list, then the image, chooses the one program that the name
// names (by its name or its number, #N; two of one name are said, with
// their numbers), and judges its bytes as --extract would: what --extract
// refuses is refused, and what makes them doubtful (its entry's problems, an
// image unlike the list's) is said. Writes nothing. Raises SystemError when
// standard output is one of the files read; the list's failure, whatever
// it is, is said.
Printed print_program(const PrintRequest& request, Output& err);

// Says on `err` what `printed` says, then writes its program's bytes on `out`,
// but not on a terminal without `force`, as a terminal would show them, not
// keep them (then status 2). Gives the exit status.
int write_printed(const Printed& printed, bool force, Output& out, Output& err);

}  // namespace rompack::inspect
