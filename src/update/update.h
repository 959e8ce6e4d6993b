#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pack/pack.h"

// rompack --update: an image changed without its list. The programs come out
// of the image as the list that rebuilds it gives them (inspect/rebuild.h),
// the edits change that list (a program put in place of the entry of its
// name or after the others, one taken out, one renamed), and rompack's own
// steps write the image of the list as edited: the same bytes as rompack of
// that list, in place of the old image (or into a new file, in the mode its
// name gives), by the write protocol. Here are the mode's request and its
// result, which is rompack's (pack.h), and said by its report.
namespace rompack {

// One change to an image's programs.
struct Edit {
    enum class Kind { put, remove, rename };
    Kind kind = Kind::put;
    std::string operand;   // put: the program file's path; else the entry's name, or #N
    std::string new_name;  // rename: the name the entry gets
};

// What to change: the image, where the new one goes, and the edits.
struct UpdateRequest {
    std::string image;  // the image's path; "-", standard input, only with `output`
    // The new image's path, by rompack's output name rule (its name gives
    // the mode and ".ROM" is added where it is missing); none: `image` itself.
    std::optional<std::string> output;
    std::vector<Edit> edits;  // in the order they apply, each to what the last one left
};

// Reads the image, takes its programs as the list that rebuilds it gives
// them, applies the edits in order, and writes the image of what they leave
// in its place (or at the output path) by the write protocol
// (files/file_system.h): the old image stays until the new one is whole and
// on the disk. A put takes the name rompack gives the file (its final
// component, by the name rules) and replaces the entry of that name (its
// letter case counting), else comes after the others; #N is the number the
// entry has in the image as romdir lists it. An image of no program takes
// the files put as their list alone would. Raises InputError, before
// anything is written, for an image with problems (its report and problems
// as romdir says them), one that rompack cannot write again, a read-back or a
// file of records to be changed in place, an edit of an entry that no entry
// or two are, a rename to a name that rompack refuses or another entry has, a
// program file that rompack refuses, no program left, too many, and sizes
// that do not fit (rompack's refusal, and the fewest programs to leave out);
// SystemError as pack does.
Packed update_image(const UpdateRequest& request);

}  // namespace rompack
