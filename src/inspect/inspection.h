#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "image/build_image.h"
#include "inspect/block_map.h"
#include "inspect/compare.h"
#include "inspect/image_check.h"
#include "inspect/rebuild.h"

// All that romdir finds in one image, from its bytes alone, and what it
// writes of it: the one call the programs and the page share. Nothing here
// reads or writes a file; the driver reads the operands and writes through
// the file layer.
namespace rompack::inspect {

// An operand as it was read: all its bytes, or only its size when it was
// too large to be an image.
struct ImageBytes {
    std::span<const std::uint8_t> bytes;  // all of them, when `whole`
    bool whole = true;
    std::uint64_t size = 0;        // when not `whole`: the file system's, or more than an image
    bool size_exact = true;        // false for a pipe or device that went on past an image's size
    std::optional<Source> source;  // the records that `bytes` were read from, if any
    // What read_image found in `bytes`, where the caller read them already.
    std::optional<ImageReport> report = std::nullopt;
};

// One program as romdir would write it.
struct ProgramFile {
    int entry = 0;             // the program's entry, from 1
    std::string path;          // FOLDER/NAME, or FOLDER/N/NAME for a twin
    std::string folder;        // a twin's FOLDER/N, made before its file; else ""
    std::uint64_t offset = 0;  // where its bytes start in the image
    std::uint64_t length = 0;  // how many: the rebuild's length, cut at the image's end
    Outcome failure;           // why its name may not be written, when it may not
};

// What extracting an image would write, before anything is written.
struct ExtractionPlan {
    std::string folder;                 // the folder, normalized
    Rebuild rebuild;                    // the lengths, and the list that rebuilds the image
    std::vector<ProgramFile> programs;  // one for each program chosen, in entry order
    std::string list_path;              // FOLDER/<rebuild.list_name>
    bool every_program = true;          // false when only some were chosen: then no list
};

// What to find in an image besides its listing and problems.
struct InspectRequest {
    const BuiltImage* expected = nullptr;         // the image of the list to compare with
    std::string list;                             // that list's path, as shown
    std::shared_ptr<const Failure> list_failure;  // the list's message, when it gave no image
    std::optional<std::string> folder;  // where the programs would go, to plan their files
    std::vector<std::string> only;      // patterns that choose the programs; none for all
    bool ignore_case = false;           // the patterns match whatever the letter case
};

// All that romdir finds in one image.
struct Inspection {
    ImageReport report;  // with an identical image, the list's free blocks
    std::optional<Comparison> comparison;
    std::vector<MapBlock> blocks;        // as map_blocks gives them
    std::optional<ExtractionPlan> plan;  // with a folder
    std::vector<bool> chosen;            // for each program, whether a pattern chose it
    std::vector<std::string> unmatched;  // a problem for each pattern that chose none
    std::vector<std::string> warnings;   // names the machine cannot tell apart
};

// Reads and checks the image `image` of the operand `path`, compares it
// with the request's list (the list's true lengths then decide the free
// blocks and the lengths to extract), maps its blocks, warns of names the
// machine cannot tell apart, chooses the programs that the request's
// patterns match (a pattern that matches none is a problem), and with a
// folder plans the chosen programs' files: each one's path, or why its name
// may not be written (one that is not safe as a file name, or that the
// platform cannot hold), and the rebuild. Reads and writes nothing.
Inspection inspect_image(const ImageBytes& image, std::string_view path,
                         const InspectRequest& request);

// What stands between one program and its bytes as --extract writes them:
// why --extract refuses it (then no bytes are written, --force or not), and
// the problems that make its bytes doubtful.
struct ProgramDoubts {
    Outcome failure;                    // as --extract says it, "...; not extracted"
    std::vector<std::string> problems;  // as the listing says them
};

// The doubts of the `k`-th program of `inspection`, whose plan was made: its
// refusal; the image's problems with its entry (those of "entry N:", and the
// zero fill after it); how the image differs from the list it was compared
// with, whose lengths then do not apply; and, without a list's true
// lengths, why the image cannot be rebuilt, as its lengths are then only
// those recorded.
ProgramDoubts doubts_about(const Inspection& inspection, std::size_t k);

}  // namespace rompack::inspect
