#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace rompack {

// Sizes and limits that are the same in both modes.
inline constexpr std::uint64_t directory_entry_size = 16;
inline constexpr std::uint64_t max_stem_size = 8;
inline constexpr std::uint64_t max_extension_size = 3;
inline constexpr std::uint64_t cluster_size = 16384;
inline constexpr std::uint64_t padding_size = 4096;
inline constexpr std::uint64_t sector_size = 128;

// One mode: its code, which begins the image's name, and what it decides.
struct Mode {
    std::string_view code;              // "M048"
    std::uint64_t max_number_of_files;  // directory entries, so the most files an image holds
    std::uint64_t final_file_size;      // bytes in the finished image
};

// Every mode, in the order in which the output name rule tries them and the
// help and the page list them. A new mode is a new row here.
inline constexpr std::array<Mode, 2> modes{{
    {"M048", 32, 262144},
    {"M049", 64, 524288},
}};

// The mode of the code `code`, or nullptr. Never throws.
const Mode* mode_of_code(std::string_view code);

// The mode whose image has `size` bytes, or nullptr. Never throws.
const Mode* mode_of_size(std::uint64_t size);

// The most files an image of any mode holds, and so the most lines of a list
// file that the checks ever look at, the output line aside.
inline constexpr std::uint64_t largest_number_of_files = [] {
    std::uint64_t most = 0;
    for (const Mode& mode : modes) {
        most = mode.max_number_of_files > most ? mode.max_number_of_files : most;
    }
    return most;
}();

// The eight fixed sizes and limits of one mode, all in bytes but the counts.
struct ModeConfig {
    std::uint64_t directory_entry_size;  // bytes in one directory entry
    std::uint64_t max_stem_size;         // characters of a name before its extension
    std::uint64_t max_extension_size;    // characters of an extension, its dot not counted
    std::uint64_t cluster_size;          // the unit of an entry's length field
    std::uint64_t padding_size;          // a block; every file starts on a block boundary
    std::uint64_t sector_size;           // the unit of an entry's start field
    std::uint64_t max_number_of_files;   // directory entries, so the most files an image holds
    std::uint64_t final_file_size;       // bytes in the finished image
};

// The mode record of a code in `modes`, its sizes and limits. Mode codes only
// ever come from the output name rule, so any other code is an internal
// error that aborts.
ModeConfig get_config(std::string_view modus);

// Bytes at the image's end that hold the directory: the entries of the mode.
std::uint64_t directory_region_size(const ModeConfig& config);

// Blocks in a whole image of the mode.
std::uint64_t blocks_in_image(const ModeConfig& config);

}  // namespace rompack
