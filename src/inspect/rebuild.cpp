#include "inspect/rebuild.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <set>

#include "common/name_split.h"
#include "common/path.h"
#include "common/printable.h"
#include "common/same_bytes.h"
#include "common/utf8.h"
#include "files/file_names.h"
#include "image/build_image.h"
#include "input/config.h"
#include "input/list_text.h"

namespace rompack::inspect {

namespace {

constexpr std::uint64_t block = padding_size;

std::string entry_label(const ProgramEntry& program) {
    return "entry " + std::to_string(program.index) + " (" + printable(program.name) + ")";
}

// The program's bytes past `from` up to `to` are its data where one is not
// zero: a true length ends after the last of them.
std::uint64_t after_last_data(std::span<const std::uint8_t> image, const ProgramEntry& program,
                              std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t k = to; k > from; --k) {
        if (image[static_cast<std::size_t>(program.offset + k - 1)] != 0) {
            return k;
        }
    }
    return from;
}

// True when `line` stands in a list file as itself: valid UTF-8, no line
// break, no trailing white space, not blank.
bool stands_as_a_line(std::string_view line) {
    if (line.empty()) {
        return false;
    }
    char32_t last = 0;
    for (std::size_t at = 0; at < line.size();) {
        const Decoded decoded = decode_utf8_at(line, at);
        if (decoded.length == 0 || decoded.code_point == '\n' || decoded.code_point == '\r') {
            return false;
        }
        last = decoded.code_point;
        at += decoded.length;
    }
    return !is_trailing_white_space(last);
}

// Why rompack would read or store the program's name otherwise: in a list
// file, where `in_a_list`, or anywhere.
Outcome name_failure(const ModeConfig& config, const ProgramEntry& program, bool in_a_list) {
    const std::string label = entry_label(program);
    if (in_a_list && (!stays_in_its_folder(program.name) || !stands_as_a_line(program.name) ||
                      path::final_component(path::join("DIR", program.name)) != program.name)) {
        return Failure{"the name of " + label + " cannot stand in a list file"};
    }
    const NameParts parts = split_name(program.name);
    if (parts.stem.size() > config.max_stem_size ||
        parts.extension.size() > config.max_extension_size + 1) {
        return Failure{"rompack would refuse the name of " + label};
    }
    return {};
}

// The name as one folder tells it from others on every platform: letter
// case aside, and without trailing dots and spaces, which Windows drops.
std::string folder_key(std::string_view name) {
    std::string key(name);
    key.erase(key.find_last_not_of(". ") + 1);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
    return key;
}

// Why no list can name the programs: a name rompack would read or store
// otherwise.
Outcome names_failure(const ImageReport& report, bool in_a_list) {
    const ModeConfig config = get_config(report.modus);
    for (const ProgramEntry& program : report.programs) {
        if (Outcome failure = name_failure(config, program, in_a_list)) {
            return failure;
        }
    }
    return {};
}

// For each program, the folder below the extraction's that holds its file:
// none, but for a program whose name one folder cannot hold beside an earlier
// one's (the same, or alike as folder_key tells them), whose folder is its
// entry's number (with '_' after it where a program has that name), so that
// twins, which rompack writes from two folders, come back from two.
std::vector<std::string> folders_of(const ImageReport& report) {
    std::set<std::string> names;
    for (const ProgramEntry& program : report.programs) {
        names.insert(folder_key(program.name));
    }
    std::set<std::string> seen;
    std::vector<std::string> folders;
    for (const ProgramEntry& program : report.programs) {
        std::string folder;
        if (!seen.insert(folder_key(program.name)).second) {
            folder = std::to_string(program.index);
            while (names.count(folder_key(folder)) != 0) {
                folder += '_';
            }
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

std::string list_name_of(std::string_view file_name) {
    std::string name(file_name);
    if (name.size() > 4) {
        std::string extension = name.substr(name.size() - 4);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c); });
        if (extension == ".ROM") {
            name.resize(name.size() - 4);
        }
    }
    return name + ".list";
}

// The list's order of the programs (`order`, indexes in directory order) that
// rompack's placement turns into the image's order with these lengths, or why
// there is none. rompack swaps the first program with the smallest remainder
// with the last one: the last one must have the smallest, and with a tie, it
// must stand where the first one tied with it stands in the list.
Outcome order_for_placement(const ImageReport& report, const std::vector<std::uint64_t>& lengths,
                            std::vector<std::size_t>& order) {
    const std::vector<ProgramEntry>& programs = report.programs;
    const std::size_t last = programs.size() - 1;
    const std::uint64_t smallest = lengths[last] % block;
    std::optional<std::size_t> first_tie;
    for (std::size_t k = 0; k < last; ++k) {
        const std::uint64_t remainder = lengths[k] % block;
        if (remainder < smallest) {
            return Failure{entry_label(programs[last]) + " is placed last, but " +
                           entry_label(programs[k]) +
                           " has a smaller length mod 4096, which rompack would have placed last"};
        }
        if (remainder == smallest && !first_tie) {
            first_tie = k;
        }
    }
    order.resize(programs.size());
    for (std::size_t k = 0; k < order.size(); ++k) {
        order[k] = k;
    }
    if (first_tie) {
        std::swap(order[*first_tie], order[last]);
    }
    return {};
}

// The lengths to extract, with the image's order kept by rompack's placement,
// or why there are none. `order` is then the list's order of the programs.
// With `whole_last`, the program placed last is given a whole block of fill
// where its range allows one.
Outcome choose_lengths(const ImageReport& report, std::span<const std::uint8_t> image,
                       bool whole_last, std::vector<std::uint64_t>& lengths,
                       std::vector<std::size_t>& order) {
    const std::vector<ProgramEntry>& programs = report.programs;
    const std::size_t last = programs.size() - 1;
    std::vector<LengthRange> allowed;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        const ProgramEntry& program = programs[k];
        LengthRange range = true_lengths(program);
        range.shortest = std::max(range.shortest,
                                  after_last_data(image, program, range.shortest, range.longest));
        if (k < last) {
            // The next program starts where this one's fill ends, in the
            // block after its last byte.
            const std::uint64_t blocks = (programs[k + 1].offset - program.offset) / block - 1;
            range.shortest = std::max(range.shortest, blocks * block);
            range.longest = std::min(range.longest, blocks * block + block - 1);
        }
        if (range.shortest > range.longest) {
            return Failure{"no length of " + entry_label(program) + " gives its place and fill"};
        }
        allowed.push_back(range);
    }

    // The program placed last: its shortest length, whose remainder mod 4096
    // is the smallest, or a whole block of fill where that is asked for and
    // allowed.
    const LengthRange& final_range = allowed[last];
    lengths.assign(programs.size(), 0);
    lengths[last] =
        whole_last && final_range.longest % block == 0 ? final_range.longest : final_range.shortest;
    // Every other one as short as it may be, but with a remainder no smaller
    // than the last one's, so that rompack moves no other: a tie is kept by
    // the list's order, and needs no byte more.
    for (std::size_t k = 0; k < last; ++k) {
        const LengthRange& range = allowed[k];
        const std::uint64_t tied = range.longest / block * block + lengths[last] % block;
        lengths[k] = std::max(range.shortest, std::min(range.longest, tied));
    }
    return order_for_placement(report, lengths, order);
}

// The image that rompack writes of the programs with these lengths, in the
// list's order, compared with `image`: why it is not the same, or does not
// give the same free blocks.
Outcome check_by_building(const ImageReport& report, std::span<const std::uint8_t> image,
                          const std::vector<std::uint64_t>& lengths,
                          const std::vector<std::size_t>& order) {
    std::vector<FileContent> contents;
    for (const std::size_t k : order) {
        const ProgramEntry& program = report.programs[k];
        const auto start = image.begin() + static_cast<std::ptrdiff_t>(program.offset);
        contents.push_back({program.name,
                            Bytes(start, start + static_cast<std::ptrdiff_t>(lengths[k])),
                            unplaced_sector});
    }
    const Expected<BuiltImage> built = build_image(report.modus, std::move(contents));
    if (!built) {
        return Failure{"rompack would refuse the programs' sizes"};
    }
    // Piece by piece, as the image is built, without putting it together.
    std::uint64_t offset = 0;
    for (const ByteView piece : built->pieces.views()) {
        const std::span<const std::uint8_t> rest =
            image.subspan(static_cast<std::size_t>(std::min<std::uint64_t>(offset, image.size())));
        const std::size_t same = same_prefix(piece, rest);
        if (same != piece.size()) {
            return Failure{"rompack would write another image, differing at offset " +
                           hex(offset + same, 5)};
        }
        offset += piece.size();
    }
    if (offset != image.size()) {
        return Failure{"rompack would write another image, differing at offset " +
                       hex(std::min<std::uint64_t>(offset, image.size()), 5)};
    }
    if (built->free_blocks != report.blocks_free) {
        return Failure{"rompack would report " + std::to_string(built->free_blocks) +
                       " free blocks, not " + std::to_string(report.blocks_free)};
    }
    return {};
}

// The lengths and the list's order from which rompack writes `image` again,
// with the free blocks of `report`: the list's true lengths where there are
// some, else the shortest lengths; and where rompack would then count another
// number of free blocks than the image's, the last program with a whole
// block of fill, as the free blocks of an image are counted. Or why there
// are none.
Outcome lengths_for(const ImageReport& report, std::span<const std::uint8_t> image,
                    const std::vector<std::uint64_t>* true_lengths,
                    std::vector<std::uint64_t>& lengths, std::vector<std::size_t>& order) {
    if (true_lengths != nullptr) {
        lengths = *true_lengths;
        if (Outcome why = order_for_placement(report, lengths, order)) {
            return why;
        }
        return check_by_building(report, image, lengths, order);
    }
    Outcome why = choose_lengths(report, image, false, lengths, order);
    if (!why) {
        why = check_by_building(report, image, lengths, order);
    }
    const std::vector<std::uint64_t> shortest = lengths;
    const std::vector<std::size_t> shortest_order = order;
    Outcome whole = choose_lengths(report, image, true, lengths, order);
    if (!whole && lengths == shortest) {
        return why;  // the last one can have no whole block of fill: the same verdict
    }
    if (!whole) {
        whole = check_by_building(report, image, lengths, order);
    }
    // Where both give the image back, as a full image may (its last program
    // a whole block, its directory in that block's fill; or its last
    // program short of the block, the others tied with it), the one of
    // fewer bytes in all: the other adds zeros no program had.
    const auto total = [](const std::vector<std::uint64_t>& each) {
        return std::accumulate(each.begin(), each.end(), std::uint64_t{0});
    };
    if (!why && (whole || total(shortest) <= total(lengths))) {
        lengths = shortest;
        order = shortest_order;
        return why;
    }
    return whole;
}

// Why rompack cannot have written the image of `report` at all: no image,
// problems, no program.
Outcome image_failure(const ImageReport& report) {
    if (report.kind != FileKind::image) {
        return Failure{"it is no image"};
    }
    // A read-back's rest is not the image's: the image can be rebuilt.
    if (!holds_sound_image(report)) {
        return Failure{"rompack cannot have written an image with these problems"};
    }
    if (report.programs.empty()) {
        return Failure{"it holds no program, and a list needs one"};
    }
    return {};
}

// Each program's recorded length, cut at the image's end.
std::vector<std::uint64_t> recorded_lengths(const ImageReport& report,
                                            std::span<const std::uint8_t> image) {
    std::vector<std::uint64_t> lengths;
    for (const ProgramEntry& program : report.programs) {
        const std::uint64_t start = std::min<std::uint64_t>(program.offset, image.size());
        const std::uint64_t end =
            std::min<std::uint64_t>(program.offset + program.recorded_length, image.size());
        lengths.push_back(end - start);
    }
    return lengths;
}

}  // namespace

Rebuild plan_rebuild(const ImageReport& report, std::span<const std::uint8_t> image,
                     std::string_view image_path, const std::vector<std::uint64_t>* true_lengths) {
    Rebuild rebuild;
    // The image is the list's: its true lengths are the programs', whether
    // or not a list can be written again.
    rebuild.lengths = true_lengths != nullptr ? *true_lengths : recorded_lengths(report, image);
    rebuild.folders = folders_of(report);
    const std::string file_name = path::final_component(image_path);
    rebuild.list_name = list_name_of(file_name);
    const auto refuse = [&](const std::string& why) {
        rebuild.failure = Failure{"cannot be rebuilt: " + why};
        return rebuild;
    };

    if (Outcome failure = image_failure(report)) {
        return refuse(failure->message);
    }
    if (Outcome failure = names_failure(report, true)) {
        return refuse(failure->message);
    }
    const std::string output_line = file_name.compare(0, report.modus.size(), report.modus) == 0
                                        ? file_name
                                        : report.modus + file_name;
    if (!stands_as_a_line(output_line) || path::normalize(output_line) != output_line) {
        return refuse("its file name cannot stand as a list file's first line");
    }

    std::vector<std::uint64_t> lengths;
    std::vector<std::size_t> order;
    Outcome why = lengths_for(report, image, true_lengths, lengths, order);
    if (why) {
        return refuse(why->message);
    }
    rebuild.lengths = std::move(lengths);
    rebuild.list_text = output_line + "\n";
    for (const std::size_t k : order) {
        const std::string& folder = rebuild.folders[k];
        rebuild.list_text += (folder.empty() ? "" : folder + "/") + report.programs[k].name + "\n";
    }
    return rebuild;
}

Expected<ProgramsInOrder> programs_in_list_order(const ImageReport& report,
                                                 std::span<const std::uint8_t> image) {
    if (Outcome failure = image_failure(report)) {
        return Failure{"cannot be rebuilt: " + failure->message};
    }
    if (Outcome failure = names_failure(report, false)) {
        return Failure{"cannot be rebuilt: " + failure->message};
    }
    ProgramsInOrder programs;
    if (Outcome why = lengths_for(report, image, nullptr, programs.lengths, programs.order)) {
        return Failure{"cannot be rebuilt: " + why->message};
    }
    return programs;
}

}  // namespace rompack::inspect
