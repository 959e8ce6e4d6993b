#include "support/images.h"

#include <utility>

#include "support/temp_dir.h"

namespace rompack::testing {

std::vector<Job> valid_jobs() {
    return {
        {"worked example", "M048", {300, 20000}},
        {"one program", "M048", {1}},
        {"empty programs", "M048", {0, 0, 5, 0}},
        {"whole blocks and clusters", "M049", {4096, 8192, 16384, 16383, 16385, 12288, 0, 1}},
        {"lengths just past a block", "M048", {4097, 3969, 4095, 127, 128, 129}},
        {"full M048 image", "M048", {63 * 4096 - 1, 4096 - 512}},
        {"32 programs", "M048", std::vector<std::size_t>(32, 1000)},
        {"64 programs filling M049", "M049", std::vector<std::size_t>(64, 7168)},
        {"largest single program", "M049", {524288 - 1024}},
    };
}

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
    return build_image("M048", std::move(files)).bytes();
}

}  // namespace rompack::testing
