#include "image/file_area.h"


#include "common/file_system.h"
#include "image/layout.h"
#include "input/config.h"

namespace rompack {

std::vector<FileContent> write_files_with_padding(std::string_view modus,
                                                  std::vector<FileContent> contents,
                                                  const std::string& outputfile) {
    const ModeConfig config = get_config(modus);
    file_system::remove_file(outputfile);

    std::vector<FileContent> placed = place_files(config, std::move(contents));
    std::vector<file_system::ByteView> pieces;
    pieces.reserve(2 * placed.size());
    for (const FileContent& file : placed) {
        pieces.emplace_back(file.content);
        const auto fill = static_cast<std::size_t>(zero_fill_length(config, file.content.size()));
        pieces.emplace_back(zero_bytes.data(), fill);
    }
    file_system::create_file(outputfile, pieces);

    check_file_area_size(config, file_area_size(config, placed));
    return placed;
}

}  // namespace rompack
