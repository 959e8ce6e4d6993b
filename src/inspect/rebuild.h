#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "inspect/image_check.h"

// Writing an image again: the list file from which rompack writes the same
// bytes, for the programs extracted from it. This is where reading an image
// meets rompack's own rules (the list text, the names, the placement), so it
// uses them, and checks its answer by building the image it promises.
namespace rompack::inspect {

// How to rebuild one image.
struct Rebuild {
    // For each program of the report, in directory order, the bytes to
    // extract from its start: the list's true lengths where a list gave the
    // same image, else the length that gives rompack's image back when the
    // image can be rebuilt, else its recorded length (cut at the image's end).
    std::vector<std::uint64_t> lengths;
    // For each program, the folder below the extraction's folder that its
    // file goes into: "" but for twins, names that one folder cannot hold
    // both of (the same, or alike but for letter case or Windows's trailing
    // dots and spaces), the second and later of which go into a folder named
    // by their entry's number ("2", or "2_" where a program is named "2").
    std::vector<std::string> folders;
    // "<image's file name without .ROM>.list": its extension is too long for
    // a program's name, so it never meets one.
    std::string list_name;
    // The list file, "" when the image cannot be rebuilt.
    std::string list_text;
    // "cannot be rebuilt: <why>" when it cannot: a problem of the image,
    // said where a rebuild is asked for, not a step that failed.
    std::optional<Failure> failure;
};

// Plans the rebuild of the image `image` (a read-back's first bytes), read
// from `image_path`, whose report `report` is. The directory keeps lengths in
// 128-byte sectors, so a program's true length is one of up to 128; each is
// the shortest for which rompack writes the same bytes, the same
// num_remainder and the same zero fill (the start of the next program tells
// where the fill ended; the program placed last gets a whole block of fill
// where its shortest length would have rompack report other free blocks
// than romdir counts, or where both give the image back and the whole block
// makes fewer bytes in all, the others then needing none added to tie with
// it), and for which rompack's
// placement, which moves the first program with the smallest length mod 4096
// to the back, gives the image's order again: the list is in image order, or,
// where another program's length ties with the last one's, with the last one
// and the first tied with it swapped, so that a tie needs no byte more. A
// twin's list line names its folder ("2/HELLO.COM"). The list's first line
// is the image's file name where that begins with its mode, else the mode
// and then the name. An image that rompack cannot have written (no image,
// damage, another order, a name rompack would read or store otherwise, no
// program) cannot be rebuilt. With `true_lengths` (for each program in
// directory order, as a list that gives the same image has them), those are
// the lengths, and the free blocks to keep are the report's.
Rebuild plan_rebuild(const ImageReport& report, std::span<const std::uint8_t> image,
                     std::string_view image_path,
                     const std::vector<std::uint64_t>* true_lengths = nullptr);

// The programs of an image in the order of the list that rebuilds it, and
// the bytes of each: what rompack reads of the list that plan_rebuild
// writes, whatever the names (one that no list file or file system can hold
// too, as nothing is written of them).
struct ProgramsInOrder {
    std::vector<std::size_t> order;      // the programs' places in directory order, in the
                                         // list's order
    std::vector<std::uint64_t> lengths;  // each program's, in directory order
};

// The programs of the image `image` whose report `report` is, as the list
// that rebuilds it gives them to rompack, or "cannot be rebuilt: <why>" as
// plan_rebuild says it, but for names: those that rompack would refuse only.
Expected<ProgramsInOrder> programs_in_list_order(const ImageReport& report,
                                                 std::span<const std::uint8_t> image);

}  // namespace rompack::inspect
