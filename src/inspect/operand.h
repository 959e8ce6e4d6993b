#pragma once

#include <string>

#include "common/error.h"
#include "common/file_content.h"
#include "inspect/inspection.h"

// An operand of romdir read from its file and inspected: the one place where
// an image's bytes come off the disk.
namespace rompack::inspect {

// An operand as it was read, and all that its inspection found.
struct Inspected {
    Bytes bytes;  // all of it, or with `keep_first` the first bytes of a larger file
    bool whole = true;
    Inspection inspection;
};

// Reads the operand at `path` ("-" for standard input) through the file
// layer, at most largest_read bytes of it, and inspects it as `request`
// asks; or gives the system's reason when it cannot be read. With
// `keep_first`, a file larger than that is read to a byte past an image, and
// those bytes are kept, to be compared.
Expected<Inspected> inspect_file(const std::string& path, const InspectRequest& request,
                                 bool keep_first = false);

}  // namespace rompack::inspect
