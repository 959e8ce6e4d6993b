#include "input/output_name.h"

#include "common/input_error.h"
#include "common/name_split.h"
#include "common/path.h"

namespace rompack {

ModusAndOutputfile get_modus_and_updated_outputfile(std::string_view outputfile) {
    std::string updated = path::normalize(outputfile);
    const NameParts name = split_name(path::final_component(updated));
    if (name.extension != ".ROM") {
        updated += ".ROM";
    }
    for (const char* modus : {"M048", "M049"}) {
        if (name.stem.starts_with(modus)) {
            return {modus, updated};
        }
    }
    throw InputError("output file has to begin with one element in ['M048', 'M049']");
}

}  // namespace rompack
