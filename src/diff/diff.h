#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/file_content.h"
#include "common/output.h"
#include "diagnosis/diagnosis.h"
#include "diagnosis/pair.h"
#include "inspect/image_check.h"

// romdir --diff: what changed from one image to another, entry by entry, as
// a user who burnt the first and builds the second asks: which programs were
// added, removed, changed or moved; for files that are not both sound
// images, where their bytes differ. With three files, whether the two chips
// of a pair hold the image between them. Here are the mode's requests and
// their results; the words and the JSON that show them are beside them
// (diff_text.h, diff_json.h). Nothing here but diff_two and diff_pair reads
// a file.
namespace rompack::inspect {

// One file of the two, as it was read.
struct DiffSide {
    std::string path;
    ImageReport report;                   // its listing's report: its size and its problems
    std::span<const std::uint8_t> bytes;  // all of it, or its first bytes when not `whole`
    bool whole = true;                    // false when it is larger than an image
    Outcome failure;                      // why it could not be read: then nothing else
    // Holds a sound image: one of a mode, whole, without problems, maybe the
    // first part of a read-back whatever its rest. Only two such are compared
    // entry by entry; any other pair by their bytes alone.
    bool sound() const { return !failure && holds_sound_image(report); }
    // The image's bytes: a read-back's first ones, else all that were read.
    std::span<const std::uint8_t> image() const { return image_part(report, bytes); }
};

// How the bytes of two files compare, as far as they were read.
struct ByteComparison {
    bool same = false;  // every byte is the same, and so is the size
    // The first offset at which they differ: a byte, or where the shorter ends.
    std::optional<std::uint64_t> offset;
    // Neither was read to its end, and what was read is the same: whether
    // they differ further on is not known.
    bool unread_rest = false;
};

// True when all of the file was read: it ended where romdir read it to.
bool read_to_its_end(const DiffSide& side);

// Compares the two files byte for byte, as cmp does, as far as they were read.
// Never throws.
ByteComparison compare_bytes(const DiffSide& a, const DiffSide& b);

// One program that is not the same in both.
struct EntryChange {
    enum class Kind { added, removed, changed, moved };
    Kind kind = Kind::changed;
    std::string name;
    int old_entry = 0;  // its entry in the old image, 0 when added
    int new_entry = 0;  // its entry in the new image, 0 when removed
    std::uint32_t old_sector = 0;
    std::uint32_t new_sector = 0;
    std::uint64_t offset = 0;  // changed: the first byte of the program that differs
};

// The change in a word: "added", "removed", "changed" or "moved".
const char* change_word(EntryChange::Kind kind);

// What differs between two images.
struct ImageDiff {
    std::vector<EntryChange> changes;  // in the new image's order, the removed ones last
    // With the same programs, the first offset at which the images differ
    // outside them (in a fill, the zeros before the directory, the directory).
    std::optional<std::uint64_t> elsewhere;
    bool same() const { return changes.empty() && !elsewhere; }
};

// Compares the images (a read-back's first bytes) entry by entry, whatever
// their modes: programs are matched by name, the n-th of a name in the old
// image with the n-th in the new one; a program's bytes are those of its
// recorded length. One of the same bytes is moved when its entry or its
// start sector differs.
ImageDiff diff_images(const DiffSide& old_image, const DiffSide& new_image);

// What --diff says of two files: for two sound images the changes entry by
// entry, for any other pair their bytes' own verdict; "the same" only when
// every byte is.
struct DiffVerdict {
    ImageDiff entries;     // for two sound images
    ByteComparison bytes;  // always, where both were read
    bool by_entries = false;
    // A read-back's rest that is neither erased nor a repeat of its image.
    bool other_rest = false;
    // Where the old file is a sound image and the new one differs from it
    // as a chip read back differs, not as another image does (no program
    // added, removed or moved): what went wrong in the burn.
    std::optional<Diagnosis> diagnosis;
    // True when the two hold the same sound image, each file all of it or a
    // read-back whose rest is erased or repeats it: the exit status is 0
    // then alone.
    bool same_and_sound() const { return by_entries && entries.same() && !other_rest; }
};

// Compares the two files: entry by entry when both are sound images, else by
// their bytes.
DiffVerdict diff_files(const DiffSide& old_image, const DiffSide& new_image);

// The two files of romdir --diff as they were read, and what differs.
struct DiffRun {
    std::array<Bytes, 2> read;      // what each side's bytes view
    std::array<DiffSide, 2> sides;  // the old file, then the new one
    DiffVerdict verdict;
    // 2 when a file could not be read, 0 for the same sound image, else 1.
    int status = 0;
};

// Reads the files at `old_path` and `new_path`, each as far as an image
// reaches and a byte more whatever its size, and compares them as
// diff_files does. A file that cannot be read is said on `err` ("romdir:
// <path>: <reason>"). Raises SystemError when standard output is one of
// them, before anything is written there.
DiffRun diff_two(const std::string& old_path, const std::string& new_path, Output& err);

// The image and the two chips of romdir --diff IMAGE LOW HIGH as they were
// read, and how the chips hold the image.
struct PairRun {
    std::array<Bytes, 3> read;
    std::array<DiffSide, 3> sides;  // the image, then the chips in the order given
    // Where all three were read and the first holds an image of a mode
    // (sound or not), all of it: how the chips hold that image.
    std::optional<PairVerdict> verdict;
    // 2 when a file could not be read, 0 when the chips hold the image in
    // the order given, else 1.
    int status = 0;
};

// Reads the files at the three paths as diff_two reads two (the chips too:
// a chip's read-back is read as an image would be, from its records if it
// is a file of them) and judges the pair as judge_pair does.
PairRun diff_pair(const std::array<std::string, 3>& paths, Output& err);

}  // namespace rompack::inspect
