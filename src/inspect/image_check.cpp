#include "inspect/image_check.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "common/name_split.h"
#include "common/printable.h"
#include "common/same_bytes.h"
#include "inspect/crc32.h"

namespace rompack::inspect {

namespace {

// The format's numbers, kept here on purpose apart from the writer's table
// of modes (input/config.h): this reader is written from the format alone, so
// that a fault in the writer's numbers cannot hide itself here too.
constexpr std::uint64_t small_image = 262144;  // M048, 32 entries
constexpr std::uint64_t large_image = 524288;  // M049, 64 entries
constexpr std::uint64_t entry_bytes = 16;
constexpr std::uint64_t block_bytes = 4096;
constexpr std::uint64_t sector_bytes = 128;
constexpr std::uint64_t cluster_bytes = 16384;
constexpr std::uint64_t sectors_per_block = block_bytes / sector_bytes;
constexpr std::uint8_t unused_byte = 0xE5;
constexpr std::array<int, 3> flag_bytes{2, 8, 9};

std::string entry_label(const ProgramEntry& program) {
    return "entry " + std::to_string(program.index);
}

std::string decode_field(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += static_cast<char>(b & 0x7Fu);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Where the writer's zero fill after a program may end, as offsets in the
// image. The recorded length is the true one rounded up to 128 bytes, so the
// true length lies in a range of up to 128 values; when that range holds a
// block boundary, two ends are possible. A non-zero last recorded byte must
// be data, and then only the longer true length remains.
std::vector<std::uint64_t> possible_fill_ends(const ProgramEntry& program,
                                              std::span<const std::uint8_t> image) {
    const auto [shortest, longest] = true_lengths(program);
    const auto fill_end = [&](std::uint64_t length) {
        return program.offset + (length / block_bytes + 1) * block_bytes;
    };
    if (fill_end(shortest) == fill_end(longest)) {
        return {fill_end(longest)};
    }
    const std::uint64_t last = program.offset + program.recorded_length - 1;
    if (longest == program.recorded_length && last < image.size() &&
        image[static_cast<std::size_t>(last)] != 0) {
        return {fill_end(longest)};
    }
    return {fill_end(shortest), fill_end(longest)};
}

// Whether a used entry's fixed bytes keep to the format; with `problems`,
// each departure is said there, else the answer comes at the first one,
// without a word made (a file of noise has hundreds of them).
bool check_entry_bytes(int index, std::span<const std::uint8_t> raw,
                       std::vector<std::string>* problems) {
    bool keeps = true;
    const auto depart = [&](const auto& says) {
        keeps = false;
        if (problems != nullptr) {
            problems->push_back("entry " + std::to_string(index) + ": " + says());
        }
        return problems == nullptr;  // stop at the first
    };
    if (raw[0] != 0x00 && depart([&] { return "byte 0 is " + hex(raw[0], 2) + ", not 0x00"; })) {
        return false;
    }
    for (int b = 1; b <= 11; ++b) {
        const bool must_be_set =
            std::find(flag_bytes.begin(), flag_bytes.end(), b) != flag_bytes.end();
        const std::uint8_t byte = raw[static_cast<std::size_t>(b)];
        const bool set = (byte & 0x80u) != 0;
        if (must_be_set && !set && depart([&] {
                return "bit 7 of byte " + std::to_string(b) + " is clear; it must be set";
            })) {
            return false;
        }
        if (!must_be_set && set && depart([&] {
                return "byte " + std::to_string(b) + " is " + hex(byte, 2) + ", outside ASCII";
            })) {
            return false;
        }
    }
    if (raw[15] > 128 &&
        depart([&] { return "num_remainder is " + std::to_string(raw[15]) + ", above 128"; })) {
        return false;
    }
    return keeps;
}

bool is_unused_entry(std::span<const std::uint8_t> raw) {
    return std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b == unused_byte; });
}

void check_placement(const std::vector<ProgramEntry>& programs, std::uint64_t directory_start,
                     std::span<const std::uint8_t> image, std::vector<std::string>& problems,
                     std::vector<ByteSpan>& concerns) {
    std::optional<std::vector<std::uint64_t>> expected_starts = std::vector<std::uint64_t>{0};
    for (const ProgramEntry& program : programs) {
        const std::string label = entry_label(program);
        const std::string sector = "start sector " + std::to_string(program.start_sector);
        const ByteSpan start{program.offset, program.offset + 1};
        if (program.start_sector % sectors_per_block != 0) {
            problems.push_back(label + ": " + sector + " is not a multiple of " +
                               std::to_string(sectors_per_block));
            concerns.push_back(start);
        }
        if (program.offset >= image.size()) {
            problems.push_back(label + ": " + sector + " lies beyond the end of the image");
        } else if (program.offset >= directory_start) {
            problems.push_back(label + ": " + sector + " lies in the directory region");
            concerns.push_back(start);
        }
        const std::uint64_t end = program.offset + program.recorded_length;
        for (const ProgramEntry& other : programs) {
            const std::uint64_t other_end = other.offset + other.recorded_length;
            if (&other != &program && other.offset <= program.offset &&
                program.offset < other_end) {
                problems.push_back(label + ": " + sector + " lies inside " + entry_label(other));
                concerns.push_back({program.offset, std::min(end, other_end)});
                break;
            }
        }
        if (program.offset < directory_start && end > directory_start) {
            problems.push_back(label + ": its data reaches into the directory region");
            concerns.push_back({directory_start, end});
        }
        const ProgramEntry* next = nullptr;
        for (const ProgramEntry& other : programs) {
            if (other.offset > program.offset && (next == nullptr || other.offset < next->offset)) {
                next = &other;
            }
        }
        if (next != nullptr && end > next->offset) {
            problems.push_back(label + ": its data reaches into " + entry_label(*next));
            concerns.push_back({next->offset, end});
        }

        const std::vector<std::uint64_t>& allowed = *expected_starts;
        if (std::find(allowed.begin(), allowed.end(), program.offset) == allowed.end()) {
            std::string where = "sector " + std::to_string(allowed[0] / sector_bytes);
            if (allowed.size() > 1) {
                where += " or " + std::to_string(allowed[1] / sector_bytes);
            }
            problems.push_back(label + ": starts at sector " +
                               std::to_string(program.start_sector) +
                               ", where the entries before it leave " + where);
            concerns.push_back(start);
        }
        expected_starts = possible_fill_ends(program, image);
    }
}

// How many bytes are not zero, and where the first of them is.
struct NonZero {
    std::uint64_t count = 0;
    std::uint64_t first = 0;
};

NonZero count_non_zero(std::span<const std::uint8_t> bytes) {
    NonZero found;
    std::size_t at = 0;
    // Eight bytes a step, taken low byte first: a byte's top bit in `marks`
    // is set where that byte is not zero.
    constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            word |= static_cast<std::uint64_t>(bytes[at + k]) << (8 * k);
        }
        const std::uint64_t marks = (((word & low_bits) + low_bits) | word) & ~low_bits;
        if (marks != 0) {
            if (found.count == 0) {
                found.first = at + static_cast<std::uint64_t>(std::countr_zero(marks)) / 8;
            }
            found.count += static_cast<std::uint64_t>(std::popcount(marks));
        }
    }
    for (; at < bytes.size(); ++at) {
        if (bytes[at] != 0 && found.count++ == 0) {
            found.first = at;
        }
    }
    return found;
}

// Every byte of the file area that no program's recorded data covers, and
// every byte from there to the directory, is zero in a sound image.
void check_zero_bytes(const std::vector<ProgramEntry>& programs, std::uint64_t directory_start,
                      std::span<const std::uint8_t> image, std::vector<std::string>& problems,
                      std::vector<ByteSpan>& concerns) {
    const auto check_gap = [&](std::uint64_t from, std::uint64_t to, const std::string& where) {
        std::uint64_t count = 0;
        std::uint64_t first = 0;
        // Whole zero blocks are the common case; skip them in one comparison
        // each. A step ends at a block's end, so that what it finds is of one block.
        static constexpr std::array<std::uint8_t, block_bytes> zeros{};
        for (std::uint64_t at = from; at < to;) {
            const std::uint64_t n =
                std::min<std::uint64_t>(to - at, block_bytes - at % block_bytes);
            if (std::memcmp(image.data() + at, zeros.data(), static_cast<std::size_t>(n)) != 0) {
                concerns.push_back({at, at + n});
                const NonZero found = count_non_zero(
                    image.subspan(static_cast<std::size_t>(at), static_cast<std::size_t>(n)));
                if (count == 0 && found.count > 0) {
                    first = at + found.first;
                }
                count += found.count;
            }
            at += n;
        }
        if (count > 0) {
            problems.push_back(std::to_string(count) + " byte" + (count == 1 ? "" : "s") + " " +
                               where + " that must be zero " + (count == 1 ? "is" : "are") +
                               " not, the first at offset " + hex(first, 5));
        }
    };
    std::uint64_t covered_to = 0;
    std::string where = "before the first program";
    for (const ProgramEntry* program : by_offset(programs)) {
        const std::uint64_t start = std::min(program->offset, directory_start);
        if (start > covered_to) {
            check_gap(covered_to, start, where);
        }
        covered_to = std::max(
            covered_to, std::min(program->offset + program->recorded_length, directory_start));
        where = "after " + entry_label(*program);
    }
    check_gap(covered_to, directory_start, where);
}

}  // namespace

LengthRange true_lengths(const ProgramEntry& program) {
    if (program.num_remainder < 1 || program.num_remainder > 128) {
        return {program.recorded_length, program.recorded_length};
    }
    const std::uint64_t clusters = static_cast<std::uint64_t>(program.num_cluster) * cluster_bytes;
    const auto sectors = static_cast<std::uint64_t>(program.num_remainder);
    return {clusters + (sectors - 1) * sector_bytes + 1,
            clusters + std::min(sectors * sector_bytes, cluster_bytes - 1)};
}

std::vector<const ProgramEntry*> by_offset(const std::vector<ProgramEntry>& programs) {
    std::vector<const ProgramEntry*> sorted;
    sorted.reserve(programs.size());
    for (const ProgramEntry& program : programs) {
        sorted.push_back(&program);
    }
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const ProgramEntry* a, const ProgramEntry* b) { return a->offset < b->offset; });
    return sorted;
}

ProgramEntry decode_directory_entry(int index, std::span<const std::uint8_t, 16> raw) {
    ProgramEntry program;
    program.index = index;
    const std::string stem = decode_field(raw.subspan<1, 8>());
    const std::string extension = decode_field(raw.subspan<9, 3>());
    // A stem that holds a dot, with no extension, keeps a dot at its end, as
    // the list line that stores it has one ("A.B." is the stem "A.B"; "A.B"
    // would be the stem "A" and the extension "B").
    const bool dot_in_stem = !split_name(stem).extension.empty();
    program.name = !extension.empty() ? stem + "." + extension : dot_in_stem ? stem + "." : stem;
    program.num_cluster = raw[12];
    program.start_sector = static_cast<std::uint32_t>(raw[13] | (raw[14] << 8));
    program.num_remainder = raw[15];
    program.offset = program.start_sector * sector_bytes;
    program.recorded_length = static_cast<std::uint64_t>(program.num_cluster) * cluster_bytes +
                              static_cast<std::uint64_t>(program.num_remainder) * sector_bytes;
    for (std::size_t k = 0; k < flag_bytes.size(); ++k) {
        program.flags[k] = (raw[static_cast<std::size_t>(flag_bytes[k])] & 0x80u) != 0;
    }
    return program;
}

namespace {

// `size` in words, as byte_count gives it.
std::string size_problem(const std::string& size) {
    return "size is " + size + ", not 262144 (M048) or 524288 (M049)";
}

// An image of a mode's size, decoded and checked.
ImageReport read_exact(std::span<const std::uint8_t> image) {
    ImageReport report;
    report.size = image.size();
    const bool large = image.size() == large_image;
    report.modus = large ? "M049" : "M048";
    report.entries_total = large ? 64 : 32;
    report.blocks_total = static_cast<int>(image.size() / block_bytes);
    const std::uint64_t directory_start =
        image.size() - static_cast<std::uint64_t>(report.entries_total) * entry_bytes;

    bool seen_unused = false;
    for (int k = 0; k < report.entries_total; ++k) {
        const auto raw = image.subspan(
            static_cast<std::size_t>(directory_start + static_cast<std::uint64_t>(k) * entry_bytes),
            entry_bytes);
        const int index = k + 1;
        const std::size_t said = report.problems.size();
        const ByteSpan entry{directory_start + static_cast<std::uint64_t>(k) * entry_bytes,
                             directory_start + static_cast<std::uint64_t>(k + 1) * entry_bytes};
        if (raw[0] == unused_byte) {
            seen_unused = true;
            if (!is_unused_entry(raw)) {
                report.problems.push_back("entry " + std::to_string(index) +
                                          ": an unused entry that is not 16 bytes of 0xE5");
                report.concerns.push_back(entry);
            }
            continue;
        }
        if (seen_unused) {
            report.problems.push_back("entry " + std::to_string(index) +
                                      ": a used entry after an unused one");
        }
        check_entry_bytes(index, raw, &report.problems);
        if (report.problems.size() > said) {
            report.concerns.push_back(entry);
        }
        report.programs.push_back(decode_directory_entry(index, raw.first<16>()));
    }
    check_placement(report.programs, directory_start, image, report.problems, report.concerns);
    check_zero_bytes(report.programs, directory_start, image, report.problems, report.concerns);

    // The free blocks as the writer counted them: the blocks after the file
    // area, less the one that holds the directory. Where the last program's
    // fill may end at two places, it ends at the later one: rompack places a
    // program whose length is a whole number of blocks last. An entry that
    // starts past the file area (one of 16 bytes of 0xE5 with a bit lost,
    // read as used) is no program the writer placed: its problems are said,
    // and it counts no block.
    std::uint64_t area_end = 0;
    for (const ProgramEntry& program : report.programs) {
        if (program.offset < directory_start) {
            area_end = std::max(area_end, possible_fill_ends(program, image).back());
        }
    }
    std::int64_t free = report.blocks_total - static_cast<std::int64_t>(area_end / block_bytes);
    if (free > 0) {
        --free;
    }
    report.blocks_free = std::max<std::int64_t>(free, 0);
    return report;
}

// How many entries of the directory of an image of a mode's size keep to
// the format, as read_exact counts them, without a word made.
int formed_entries(std::span<const std::uint8_t> image) {
    const std::uint64_t entries = image.size() == large_image ? 64 : 32;
    const std::uint64_t directory_start = image.size() - entries * entry_bytes;
    int formed = 0;
    for (std::uint64_t k = 0; k < entries; ++k) {
        const auto raw =
            image.subspan(static_cast<std::size_t>(directory_start + k * entry_bytes), entry_bytes);
        const bool keeps =
            raw[0] == unused_byte ? is_unused_entry(raw) : check_entry_bytes(0, raw, nullptr);
        formed += keeps ? 1 : 0;
    }
    return formed;
}

// A report of what is no image, for the one reason given.
ImageReport no_image(std::span<const std::uint8_t> bytes, FileKind kind, std::string reason) {
    ImageReport report;
    report.kind = kind;
    report.size = bytes.size();
    report.problems.push_back("no image: " + std::move(reason));
    return report;
}

// How many of the first bytes of `rest` repeat `image`, from a copy's start.
std::uint64_t repeated(std::span<const std::uint8_t> rest, std::span<const std::uint8_t> image) {
    for (std::size_t at = 0; at < rest.size(); at += image.size()) {
        const std::size_t n = std::min(image.size(), rest.size() - at);
        if (const std::size_t same = same_prefix(image.first(n), rest.subspan(at, n)); same < n) {
            return at + same;
        }
    }
    return rest.size();
}

// How many of the first bytes are `value`: the repeats of a block of them.
std::uint64_t run_of(std::span<const std::uint8_t> bytes, std::uint8_t value) {
    std::array<std::uint8_t, 4096> block;
    block.fill(value);
    return repeated(bytes, block);
}

bool every_byte_is(std::span<const std::uint8_t> bytes, std::uint8_t value) {
    return run_of(bytes, value) == bytes.size();
}

// The image at `offset` of a read-back, of `size` bytes, and what follows
// it; nothing when its directory has no entry of the format.
std::optional<ImageReport> image_at(std::span<const std::uint8_t> bytes, std::uint64_t size,
                                    std::uint64_t offset) {
    const auto image =
        bytes.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(size));
    if (formed_entries(image) == 0) {
        return std::nullopt;
    }
    const auto rest = bytes.subspan(static_cast<std::size_t>(offset + size));
    const std::uint64_t erased = run_of(rest, 0xFF);
    const std::uint64_t mirrored = repeated(rest, image);
    ImageReport report = read_exact(image);
    ReadBack read_back{size, 0, ReadBack::Rest::erased, 0, offset, false};
    if (erased < rest.size()) {
        read_back.rest = mirrored == rest.size() ? ReadBack::Rest::mirror : ReadBack::Rest::other;
    }
    if (read_back.rest == ReadBack::Rest::other) {
        read_back.departs = offset + size + std::max(erased, mirrored);
        report.problems.push_back("the rest is neither erased nor a repeat of the image " +
                                  std::string("from offset ") + hex(read_back.departs, 5));
    }
    report.read_back = read_back;
    report.size = bytes.size();
    return report;
}

// The image inside a larger read-back: in its first bytes, or at a multiple
// of its size after erased bytes. One whose rest is erased or repeats it, a
// sound one before one with problems; else a sound one whatever its rest;
// else one with problems, whatever its rest, which are its problems too. Of
// two, the smaller image first, and of one size the one that comes first.
std::optional<ImageReport> read_back_image(std::span<const std::uint8_t> bytes) {
    std::optional<ImageReport> sound_other;
    std::optional<ImageReport> damaged;
    const std::uint64_t erased_before = run_of(bytes, 0xFF);
    for (const std::uint64_t size : {small_image, large_image}) {
        for (std::uint64_t offset = 0;
             offset + size <= bytes.size() && (offset == 0 || offset <= erased_before);
             offset += size) {
            if (offset == 0 && size == bytes.size()) {
                continue;  // the file itself, which is no read-back
            }
            std::optional<ImageReport> found = image_at(bytes, size, offset);
            if (!found) {
                continue;
            }
            const bool sound = holds_sound_image(*found);
            if (sound && !rest_departs(*found)) {
                return found;
            }
            std::optional<ImageReport>& kept = sound ? sound_other : damaged;
            if (!kept) {
                kept = std::move(found);
            }
        }
    }
    return sound_other ? std::move(sound_other) : std::move(damaged);
}

// Why a file that holds no image is none, where its size is no image's.
std::string no_directory(std::uint64_t size) {
    if (size < small_image) {
        return size_problem(byte_count(size));
    }
    if (size < large_image) {
        return "not one of the 32 entries of the directory of its first 262144 bytes keeps to the "
               "format";
    }
    return "not one entry of the directories of its first 262144 or 524288 bytes keeps to the "
           "format";
}

}  // namespace

ImageReport report_too_large(std::uint64_t size, bool exact) {
    ImageReport report;
    report.kind = FileKind::no_image;
    report.size = exact ? size : largest_read;
    report.whole = false;
    report.size_exact = exact;
    report.problems.push_back(
        "no image: " +
        size_problem(exact ? byte_count(size) : "more than " + byte_count(largest_read)));
    return report;
}

bool rest_departs(const ImageReport& report) {
    return report.read_back && report.read_back->rest == ReadBack::Rest::other;
}

bool holds_sound_image(const ImageReport& report) {
    return report.kind == FileKind::image && report.whole &&
           report.problems.size() == (rest_departs(report) ? 1u : 0u);
}

std::span<const std::uint8_t> image_part(const ImageReport& report,
                                         std::span<const std::uint8_t> bytes) {
    if (report.read_back) {
        const std::uint64_t offset =
            std::min<std::uint64_t>(report.read_back->offset, bytes.size());
        return bytes.subspan(static_cast<std::size_t>(offset),
                             static_cast<std::size_t>(std::min<std::uint64_t>(
                                 report.read_back->image_size, bytes.size() - offset)));
    }
    return bytes;
}

ImageReport read_image(std::span<const std::uint8_t> bytes) {
    ImageReport report = read_image_unsummed(bytes);
    report.crc32 = crc32(bytes);
    if (report.read_back) {
        report.read_back->image_crc32 = crc32(image_part(report, bytes));
    }
    return report;
}

ImageReport read_image_unsummed(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty() && every_byte_is(bytes, 0xFF)) {
        return no_image(bytes, FileKind::erased, "erased (every byte is 0xFF)");
    }
    if (!bytes.empty() && every_byte_is(bytes, 0x00)) {
        return no_image(bytes, FileKind::all_zero, "all zero (every byte is 0x00)");
    }
    const bool of_a_mode = bytes.size() == small_image || bytes.size() == large_image;
    // Of a directory without one entry of the format, nothing is worth a word.
    const int formed = of_a_mode ? formed_entries(bytes) : 0;
    std::optional<ImageReport> as_it_is;
    if (formed > 0) {
        as_it_is = read_exact(bytes);
        if (as_it_is->problems.empty()) {
            return std::move(*as_it_is);
        }
    }
    if (std::optional<ImageReport> inside = read_back_image(bytes)) {
        return std::move(*inside);
    }
    if (!of_a_mode) {
        return no_image(bytes, FileKind::no_image, no_directory(bytes.size()));
    }
    if (formed == 0) {
        return no_image(bytes, FileKind::no_image,
                        "not one of the " + std::to_string(bytes.size() == large_image ? 64 : 32) +
                            " entries of its directory keeps to the format");
    }
    return std::move(*as_it_is);
}

}  // namespace rompack::inspect
