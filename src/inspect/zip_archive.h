#pragma once

#include <string>
#include <vector>

#include "common/file_content.h"

// A zip archive of stored entries, the simplest form every unzip reads:
// each file's bytes as they are, with its CRC-32 and sizes, for the web
// page's one download of all the files that an extraction wrote. Written
// from the zip format's own description; nothing is compressed, so nothing
// but the CRC-32 is computed.
namespace rompack::inspect {

// One file of an archive: its name (a path with '/' between folders, in
// UTF-8) and its bytes, which must outlive the call.
struct ArchiveEntry {
    std::string name;
    ByteView bytes;
};

// The most bytes of all the entries together, and the most entries: an
// archive without the format's 64-bit extension.
inline constexpr std::uint64_t largest_archive = 0xFFFFFFFFu;
inline constexpr std::size_t most_archive_entries = 0xFFFF;

// The archive of the entries, in their order: a local header and the bytes
// for each (method 0, stored; names flagged UTF-8; the time 1980-01-01
// 00:00, the format's first day, as the files have no time of their own),
// then the central directory and its end record, every number low byte
// first. The entries must be at most most_archive_entries, and all their
// headers and bytes at most largest_archive.
Bytes stored_zip(const std::vector<ArchiveEntry>& entries);

}  // namespace rompack::inspect
