/*
 * Builds the text line by line, first from what was written, then from the problems; an extraction
 * with neither gives an empty string.
 */
#include "inspect/extract_text.h"

#include "common/printable.h"

namespace rompack::inspect {

std::string extraction_text(std::string_view image, const Extraction& extraction) {
    const std::string lead = std::string(image) + ": ";
    std::string text;
    for (const WrittenFile& file : extraction.written) {
        text += lead + "wrote " + file.path +
                (file.entry == 0 ? ", the list that rebuilds this image"
                                 : ", " + byte_count(file.length)) +
                "\n";
    }
    // `failures` is not read here, so the system's reasons must be taken from the extraction
    // itself.
    for (const std::string& problem : extraction.problems) {
        text += lead + problem + "\n";
    }
    return text;
}

}  // namespace rompack::inspect
