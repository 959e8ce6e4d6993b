#pragma once

#include "common/json.h"
#include "common/output.h"
#include "diff/diff.h"

// romdir --diff --json: the verdict as one JSON document.
namespace rompack::inspect {

// Writes on `out` one object: old and new (path, the report's fields
// (write_report_fields), problems, error), same (every byte), same_image
// (the exit status's verdict: the same sound image), changes (change, name,
// old_entry, old_sector, new_entry, new_sector, offset, each null where it
// does not apply), elsewhere (an offset outside the programs, or null),
// offset (the first offset at which the bytes differ, or null),
// unread_rest and diagnosis (write_diagnosis, or null).
void write_diff(Output& out, const DiffSide& old_image, const DiffSide& new_image,
                const DiffVerdict& verdict);

// Writes on `out` one object for a pair: image (as old and new above),
// chips (for each in the order given: path, size, crc32, format (when read
// from records), error, then, when the pair was judged, part ("lower_half",
// "upper_half", "even_bytes", "odd_bytes"), holds, offset (where it holds
// its part, or null), rest ("erased", "repeats" or null), differing (bytes
// of its part it does not give as it should), first (the first of them, an
// offset in the part, or null) and diagnosis, each null when not judged),
// split ("halves", "bytes", or null when not judged), reversed, and
// same_image (the exit status's verdict: the chips hold the image in the
// order given).
void write_pair(Output& out, const PairRun& run);

}  // namespace rompack::inspect
