// Entry encoding: for every name the name rules accept and every length and
// sector an image of either mode can hold, decoding the encoded entry gives
// the fields back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/error.h"
#include "common/name_split.h"
#include "fuzz_support.h"
#include "image/directory_entry.h"
#include "input/name_rules.h"
#include "inspect/image_check.h"

namespace {

std::string without_trailing_spaces(std::string_view view) {
    std::string text(view);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) {
        return 0;
    }
    // Three bytes of length (up to the largest program of the mode), one of
    // the mode (its top bit) and the sector's block, and the name.
    const bool large = (data[3] & 0x80) != 0;
    const char* modus = large ? "M049" : "M048";
    const std::size_t image_size = large ? 524288 : 262144;
    const std::size_t directory = large ? 1024 : 512;
    const auto length = static_cast<std::size_t>(data[0] | data[1] << 8 | data[2] << 16) %
                        (image_size - directory + 1);
    const std::int64_t sector =
        static_cast<std::int64_t>((data[3] & 0x7F) % (image_size / 4096)) * 32;
    const std::string name(reinterpret_cast<const char*>(data + 4), size - 4);
    std::string filename;
    try {
        filename = rompack::resolve_name(name);
    } catch (const rompack::InputError&) {
        return 0;
    }
    if (filename.find('/') != std::string::npos || filename.empty()) {
        return 0;  // not a final component: never a file name the rules would give
    }
    const rompack::FileContent file{filename, rompack::Bytes(length), sector};
    const rompack::DirectoryEntry entry = rompack::create_directory_entry(modus, file);
    const rompack::inspect::ProgramEntry decoded =
        rompack::inspect::decode_directory_entry(1, entry);

    const rompack::NameParts parts = rompack::split_name(filename);
    const std::string stem = without_trailing_spaces(parts.stem);
    const std::string extension =
        without_trailing_spaces(parts.extension.empty() ? "" : parts.extension.substr(1));
    // A stem that holds a dot, with no extension, is read with its last dot.
    const bool dot_in_stem = !rompack::split_name(stem).extension.empty();
    const std::string expected = !extension.empty() ? stem + "." + extension
                                 : dot_in_stem      ? stem + "."
                                                    : stem;
    FUZZ_ASSERT(decoded.name == expected, decoded.name + " for " + filename);
    FUZZ_ASSERT(decoded.start_sector == sector, filename);
    FUZZ_ASSERT(decoded.recorded_length == (length + 127) / 128 * 128, filename);
    FUZZ_ASSERT(decoded.num_cluster == static_cast<int>(length / 16384), filename);
    FUZZ_ASSERT(decoded.num_remainder <= 128, filename);
    FUZZ_ASSERT(decoded.flags[0] && decoded.flags[1] && decoded.flags[2], filename);
    FUZZ_ASSERT(entry[0] == 0x00, filename);
    return 0;
}
