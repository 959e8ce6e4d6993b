#include "common/file_system.h"

#include <random>

#include "common/path.h"

// The file calls that are the same on every platform, built on the others.
namespace rompack::file_system {

std::uint64_t total_size(std::span<const ByteView> pieces) {
    std::uint64_t size = 0;
    for (const ByteView piece : pieces) {
        size += piece.size();
    }
    return size;
}

std::string temporary_path_beside(const std::string& path) {
    // The random part keeps runs on the same folder, and anyone guessing,
    // apart; creating the file exclusively settles what chance leaves.
    static std::random_device source;
    const std::uint64_t random =
        (static_cast<std::uint64_t>(source()) << 32) | static_cast<std::uint64_t>(source());
    constexpr char digits[] = "0123456789abcdef";
    std::string name = ".rompack-";
    for (std::uint64_t bits = random, k = 0; k < 16; ++k, bits >>= 4) {
        name += digits[bits & 0xF];
    }
    name += ".tmp";
    return path::join(path::parent(path), name);
}

}  // namespace rompack::file_system
