#include "support/images.h"

#include <utility>

#include "support/temp_dir.h"

namespace rompack::testing {

std::vector<FileContent> programs_of_lengths(const std::vector<std::size_t>& lengths) {
    std::vector<FileContent> files;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const std::string bytes = pattern_bytes(lengths[k], static_cast<unsigned>(k + 1));
        Bytes content(bytes.begin(), bytes.end());
        if (!content.empty() && content.back() == 0) {
            content.back() = 0x5A;
        }
        files.push_back({"F" + std::to_string(k) + ".C", std::move(content), unplaced_sector});
    }
    return files;
}

BuiltImage worked_example() {
    const std::string hello = pattern_bytes(300, 1);
    const std::string big = pattern_bytes(20000, 2);
    std::vector<FileContent> files{
        {"HELLO.COM", Bytes(hello.begin(), hello.end()), unplaced_sector},
        {"BIG.BAS", Bytes(big.begin(), big.end()), unplaced_sector}};
    return build_image("M048", std::move(files));
}

Bytes build_image_of_names(const std::vector<std::string>& names) {
    std::vector<FileContent> files =
        programs_of_lengths(std::vector<std::size_t>(names.size(), 100));
    for (std::size_t k = 0; k < names.size(); ++k) {
        files[k].filename = names[k];
    }
    // All remainders are equal, so placement swaps the first and the last:
    // swap them beforehand to keep the order given.
    std::swap(files.front(), files.back());
    return build_image("M048", std::move(files)).bytes;
}

}  // namespace rompack::testing
