#pragma once

#include "common/json.h"
#include "inspect/extract.h"

// What an extraction wrote, as members of its image's JSON object.
namespace rompack::inspect {

// Writes into `object`: extracted (for each program written, entry, path
// and length), list (the path of the list that rebuilds the image, or null)
// and failures (what the system failed at, each "cannot ... <path>:
// <reason>"); the first of them at `place`.
void write_extraction(json::Object& object, const Extraction& extraction, json::Place place);

}  // namespace rompack::inspect
