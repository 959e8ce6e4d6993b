#include "image/directory.h"

#include <algorithm>
#include <array>

#include "common/file_system.h"
#include "common/invariant.h"
#include "image/layout.h"
#include "input/config.h"

namespace rompack {

std::int64_t pad_file_until_directory(std::string_view modus,
                                      const std::vector<FileContent>& contents,
                                      const std::string& outputfile) {
    const ModeConfig config = get_config(modus);
    const std::uint64_t directory_size = directory_region_size(config);
    ROMPACK_INVARIANT(directory_size <= config.padding_size);

    const std::uint64_t area = file_area_size(config, contents);
    ROMPACK_INVARIANT(area <= config.final_file_size);
    const std::int64_t free = free_blocks(config, area);

    if (area == config.final_file_size) {
        check_directory_fits(config, contents);
        ROMPACK_INVARIANT(file_system::file_size(outputfile) == config.final_file_size);
    } else {
        // The same zeros, pointed at as often as needed: a few large writes.
        std::vector<file_system::ByteView> pieces;
        for (std::uint64_t left = config.final_file_size - area; left > 0;) {
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(left, zero_bytes.size()));
            pieces.emplace_back(zero_bytes.data(), n);
            left -= n;
        }
        const std::uint64_t filled = file_system::append_to_file(outputfile, pieces);
        ROMPACK_INVARIANT(filled == config.final_file_size);
    }

    const std::uint64_t cut =
        file_system::cut_file(outputfile, config.final_file_size - directory_size);
    ROMPACK_INVARIANT(cut == config.final_file_size - directory_size);
    return free;
}

std::int64_t write_directory(std::string_view modus, const std::vector<FileContent>& contents,
                             const std::string& outputfile) {
    const ModeConfig config = get_config(modus);
    const std::int64_t free = pad_file_until_directory(modus, contents, outputfile);
    const Bytes region = directory_region(modus, contents);
    const std::array<file_system::ByteView, 1> pieces{file_system::ByteView(region)};
    const std::uint64_t size = file_system::append_to_file(outputfile, pieces);
    ROMPACK_INVARIANT(size == config.final_file_size);
    return free;
}

}  // namespace rompack
