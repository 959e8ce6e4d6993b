#pragma once

#include "common/json.h"
#include "diagnosis/diagnosis.h"

// The diagnosis of a burn as data.
namespace rompack::inspect {

// Writes one object: image_size, offset (where the image stands in the read-back, or
// null), swapped, nothing_programmed, ends_at (or null), address_line
// (line, reads, or null), address_lines_swapped ([low, high] or null),
// data_line (line, reads, or null), not_programmed and not_blank (each
// bytes, ranges: [from, to) each, falls_in: names) and unexplained.
void write_diagnosis(json::Value value, const Diagnosis& diagnosis);

// The same, or null where there is none.
void write_diagnosis(json::Value value, const std::optional<Diagnosis>& diagnosis);

}  // namespace rompack::inspect
