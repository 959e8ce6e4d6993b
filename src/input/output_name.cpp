/*
 * Works out the mode and the image's path together from one line of text, as both depend on the
 * final component of the normalized path.
 */
#include "input/output_name.h"

#include "common/error.h"
#include "common/name_split.h"
#include "common/path.h"
#include "input/config.h"

namespace rompack {

ModusAndOutputfile get_modus_and_updated_outputfile(std::string_view outputfile) {
    std::string updated = path::normalize(outputfile);
    const NameParts name = split_name(path::final_component_view(updated));
    // The comparison is exact, so "M048.rom" becomes "M048.rom.ROM".
    const bool has_rom_extension = name.extension == ".ROM";
    for (const Mode& mode : modes) {
        // The stem may go on after the code: "M048_A" selects M048.
        if (name.stem.starts_with(mode.code)) {
            // The name's views are not used past this point, as appending may move them.
            if (!has_rom_extension) {
                updated += ".ROM";
            }
            return {std::string(mode.code), std::move(updated)};
        }
    }
    std::string codes;
    for (const Mode& mode : modes) {
        // The comma goes in only once a code is there, giving 'M048', 'M049'.
        codes += std::string(codes.empty() ? "" : ", ") + "'" + std::string(mode.code) + "'";
    }
    throw InputError("output file has to begin with one element in [" + codes + "]");
}

}  // namespace rompack
