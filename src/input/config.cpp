#include "input/config.h"

#include "common/invariant.h"

namespace rompack {

ModeConfig get_config(std::string_view modus) {
    const bool large = modus == "M049";
    ROMPACK_INVARIANT(large || modus == "M048");
    return ModeConfig{
        .directory_entry_size = directory_entry_size,
        .max_stem_size = max_stem_size,
        .max_extension_size = max_extension_size,
        .cluster_size = cluster_size,
        .padding_size = padding_size,
        .sector_size = sector_size,
        .max_number_of_files = large ? largest_number_of_files : 32u,
        .final_file_size = large ? 524288u : 262144u,
    };
}

std::uint64_t directory_region_size(const ModeConfig& config) {
    return config.max_number_of_files * config.directory_entry_size;
}

std::uint64_t blocks_in_image(const ModeConfig& config) {
    return config.final_file_size / config.padding_size;
}

}  // namespace rompack
