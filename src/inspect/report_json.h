#pragma once

#include "common/json.h"
#include "inspect/image_check.h"

// The report of one file as the members of its JSON object, which the
// listing's document and the diff's share.
namespace rompack::inspect {

// Writes into `object`, in this order: kind ("image", "erased", "all_zero",
// "no_image"), size (null when only more than what was read is known), mode,
// crc32 (the file's, null when it was not read), for a file of records its
// format (name: "intel_hex" or "s_records", records, gaps: each [from, to)
// of what no record gives), read_back (image_size, crc32, rest: "erased",
// "repeats" or "other", departs, offset and swapped), entries_used,
// entries_total, blocks_free and blocks_total; null where the file has none,
// and every one null without a report (a file that could not be read).
void write_report_fields(json::Object& object, const ImageReport* report);

// The records a file was read from, as the format above: one object of
// name, records and gaps.
void write_source(json::Value value, const Source& source);

}  // namespace rompack::inspect
