/*
 * Packs a placed file's name, position and length into one fixed-size record. The name goes over a
 * filler, then the numbers are written, and the flag bits come last. Name lengths, sector and
 * cluster count are checked before anything is packed, so the copies stay in their fields and
 * those numbers lose nothing when narrowed.
 */
#include "image/directory_entry.h"

#include <algorithm>

#include "common/invariant.h"
#include "common/name_split.h"

namespace rompack {

namespace {

constexpr std::uint8_t filler = 0x20;
// Bytes whose bit 7 is set: the stem's second and eighth characters and the
// extension's first.
constexpr std::array<std::size_t, 3> flagged_bytes{2, 8, 9};

}  // namespace

int get_bit(std::uint8_t value, int bit) {
    return (value >> bit) & 1;
}

std::uint8_t set_bit(std::uint8_t value, int bit) {
    return static_cast<std::uint8_t>(value | (1u << bit));
}

DirectoryEntry create_directory_entry(std::string_view modus, const FileContent& file_content) {
    const ModeConfig config = get_config(modus);
    const NameParts name = split_name(file_content.filename);
    // The extension comes with its dot, which is dropped; substr(1) on an empty view would throw.
    const std::string_view extension = name.extension.empty() ? "" : name.extension.substr(1);
    ROMPACK_INVARIANT(name.stem.size() <= config.max_stem_size);
    ROMPACK_INVARIANT(extension.size() <= config.max_extension_size);

    const std::uint64_t length = file_content.content.size();
    const std::uint64_t num_cluster = length / config.cluster_size;
    // Adding one less than a sector rounds up: 20000 bytes are 1 cluster and 3616 bytes over, and
    // (3616 + 127) / 128 gives 29 sectors.
    const std::uint64_t num_remainder =
        (length % config.cluster_size + config.sector_size - 1) / config.sector_size;
    ROMPACK_INVARIANT(file_content.starting_sector != unplaced_sector);
    ROMPACK_INVARIANT(file_content.starting_sector >= 0 && file_content.starting_sector <= 0xFFFF);
    ROMPACK_INVARIANT(num_cluster <= 0xFF);

    DirectoryEntry entry{};
    entry.fill(filler);
    entry[0] = 0x00;
    std::copy(name.stem.begin(), name.stem.end(), entry.begin() + 1);
    std::copy(extension.begin(), extension.end(), entry.begin() + 9);
    const auto sector = static_cast<std::uint16_t>(file_content.starting_sector);
    entry[12] = static_cast<std::uint8_t>(num_cluster);
    // Sector 300 is 0x012C, stored as 0x2C and then 0x01.
    entry[13] = static_cast<std::uint8_t>(sector & 0xFFu);
    entry[14] = static_cast<std::uint8_t>(sector >> 8);
    entry[15] = static_cast<std::uint8_t>(num_remainder);

    // Has to run before the flags are set: a name byte with bit 7 already on could not be told
    // from a flagged one.
    for (std::size_t k = 1; k <= 11; ++k) {
        ROMPACK_INVARIANT(get_bit(entry[k], 7) == 0);
    }
    for (const std::size_t k : flagged_bytes) {
        entry[k] = set_bit(entry[k], 7);
    }
    ROMPACK_INVARIANT(entry.size() == config.directory_entry_size);
    return entry;
}

}  // namespace rompack
