#include "inspect/zip_archive.h"

#include <cstdint>

#include "common/invariant.h"
#include "inspect/crc32.h"

namespace rompack::inspect {

namespace {

constexpr std::uint32_t local_signature = 0x04034B50;
constexpr std::uint32_t central_signature = 0x02014B50;
constexpr std::uint32_t end_signature = 0x06054B50;
constexpr std::uint16_t version_needed = 10;       // 1.0: stored entries
constexpr std::uint16_t utf8_names = 0x0800;       // general purpose bit 11
constexpr std::uint16_t first_day = (1 << 5) | 1;  // 1980-01-01 in MS-DOS date form

void put16(Bytes& out, std::uint64_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put32(Bytes& out, std::uint64_t value) {
    put16(out, value & 0xFFFF);
    put16(out, (value >> 16) & 0xFFFF);
}

// The fields a local header and a central header share, from the version
// needed to the name's length; the extra field's length (0) follows.
void shared_fields(Bytes& out, const ArchiveEntry& entry, std::uint32_t crc) {
    put16(out, version_needed);
    put16(out, utf8_names);
    put16(out, 0);  // stored
    put16(out, 0);  // 00:00
    put16(out, first_day);
    put32(out, crc);
    put32(out, entry.bytes.size());  // compressed: as it is
    put32(out, entry.bytes.size());
    put16(out, entry.name.size());
    put16(out, 0);
}

}  // namespace

Bytes stored_zip(const std::vector<ArchiveEntry>& entries) {
    ROMPACK_INVARIANT(entries.size() <= most_archive_entries);
    Bytes archive;
    Bytes central;
    for (const ArchiveEntry& entry : entries) {
        const std::uint32_t crc = crc32(entry.bytes);
        const std::uint64_t offset = archive.size();
        put32(archive, local_signature);
        shared_fields(archive, entry, crc);
        archive.insert(archive.end(), entry.name.begin(), entry.name.end());
        archive.insert(archive.end(), entry.bytes.begin(), entry.bytes.end());

        put32(central, central_signature);
        put16(central, version_needed);  // made by: as needed, MS-DOS attributes
        shared_fields(central, entry, crc);
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central.insert(central.end(), entry.name.begin(), entry.name.end());
    }
    const std::uint64_t central_offset = archive.size();
    archive.insert(archive.end(), central.begin(), central.end());
    ROMPACK_INVARIANT(archive.size() <= largest_archive);
    put32(archive, end_signature);
    put16(archive, 0);  // this disk
    put16(archive, 0);  // the central directory's disk
    put16(archive, entries.size());
    put16(archive, entries.size());
    put32(archive, central.size());
    put32(archive, central_offset);
    put16(archive, 0);  // comment
    return archive;
}

}  // namespace rompack::inspect
