/*
 * Finds a mode by its code or its image size, and joins the mode's own two limits with the
 * constants that all modes share. The lookups answer an unknown key with nullptr, which a caller
 * can handle, while get_config treats it as an internal error.
 */
#include "input/config.h"

#include "common/invariant.h"

namespace rompack {

const Mode* mode_of_code(std::string_view code) {
    for (const Mode& mode : modes) {
        if (mode.code == code) {
            return &mode;
        }
    }
    return nullptr;
}

const Mode* mode_of_size(std::uint64_t size) {
    for (const Mode& mode : modes) {
        // The first match wins, so a mode added with the size of an earlier one would never be
        // found this way.
        if (mode.final_file_size == size) {
            return &mode;
        }
    }
    return nullptr;
}

ModeConfig get_config(std::string_view modus) {
    const Mode* mode = mode_of_code(modus);
    ROMPACK_INVARIANT(mode != nullptr);
    return ModeConfig{
        .directory_entry_size = directory_entry_size,
        .max_stem_size = max_stem_size,
        .max_extension_size = max_extension_size,
        .cluster_size = cluster_size,
        .padding_size = padding_size,
        .sector_size = sector_size,
        .max_number_of_files = mode->max_number_of_files,
        .final_file_size = mode->final_file_size,
    };
}

std::uint64_t directory_region_size(const ModeConfig& config) {
    // 32 * 16 = 512 bytes for M048 and 64 * 16 = 1024 for M049.
    return config.max_number_of_files * config.directory_entry_size;
}

std::uint64_t blocks_in_image(const ModeConfig& config) {
    // 64 blocks for M048 and 128 for M049, both without remainder.
    return config.final_file_size / config.padding_size;
}

}  // namespace rompack
