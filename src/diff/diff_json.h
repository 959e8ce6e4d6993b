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
// offset (the first offset at which the bytes differ, or null) and
// unread_rest.
void write_diff(Output& out, const DiffSide& old_image, const DiffSide& new_image,
                const DiffVerdict& verdict);

}  // namespace rompack::inspect
