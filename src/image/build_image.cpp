#include "image/build_image.h"

#include "image/directory.h"
#include "image/file_area.h"
#include "image/placement.h"

namespace rompack {

BuiltImage build_image(std::string_view modus, std::vector<FileContent> contents) {
    move_smallest_file_to_back(modus, contents);
    BuiltImage image{{}, {}, 0};
    image.placed = write_files_with_padding(modus, std::move(contents), image.pieces);
    image.free_blocks = write_directory(modus, image.placed, image.pieces);
    return image;
}

}  // namespace rompack
