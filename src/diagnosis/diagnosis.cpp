#include "diagnosis/diagnosis.h"

#include <algorithm>

#include "common/printable.h"
#include "common/same_bytes.h"

namespace rompack::inspect {

namespace {

// Differences closer than this are of one range: a programmer writes a
// chip a page at a time, and a page is 32 bytes or more.
constexpr std::uint64_t page = 32;

// How the image is laid against the read-back: from `offset`, each pair of
// the read-back's bytes swapped or not, as far as `length` bytes.
struct Alignment {
    std::uint64_t offset = 0;
    bool swapped = false;
    std::uint64_t length = 0;
};

// The two files as they are laid against each other.
struct Laid {
    std::span<const std::uint8_t> image;
    std::span<const std::uint8_t> read_back;
    Alignment alignment;

    std::uint8_t read(std::uint64_t at) const {
        const std::uint64_t k = alignment.offset + at;
        return read_back[static_cast<std::size_t>(alignment.swapped ? k ^ 1 : k)];
    }
    std::uint8_t wanted(std::uint64_t at) const { return image[static_cast<std::size_t>(at)]; }
    // The first offset from `at` on at which the two differ, or the length:
    // as memcmp finds it where the pairs are not swapped.
    std::uint64_t next_difference(std::uint64_t at) const {
        if (!alignment.swapped && at < alignment.length) {
            const auto from = static_cast<std::size_t>(at);
            const auto count = static_cast<std::size_t>(alignment.length - at);
            return at + same_prefix(image.subspan(from, count),
                                    read_back.subspan(
                                        static_cast<std::size_t>(alignment.offset) + from, count));
        }
        while (at < alignment.length && read(at) == wanted(at)) {
            ++at;
        }
        return at;
    }
    // How many bytes differ, counted as far as `enough` of them.
    std::uint64_t differing(std::uint64_t enough = UINT64_MAX) const {
        std::uint64_t count = 0;
        for (std::uint64_t at = next_difference(0); at < alignment.length && count < enough;
             at = next_difference(at + 1)) {
            ++count;
        }
        return count;
    }
    // The first offsets at which the two differ, at most `most` of them.
    std::vector<std::uint64_t> first_differences(std::size_t most) const {
        std::vector<std::uint64_t> found;
        for (std::uint64_t at = next_difference(0); at < alignment.length && found.size() < most;
             at = next_difference(at + 1)) {
            found.push_back(at);
        }
        return found;
    }
    // True when every byte read is what `source(at)` says the image gives:
    // tried first at `probes`, where the bytes differ as they are laid, so
    // that what cannot account for them is refused at once.
    template <typename Source>
    bool reads_as(const Source& source, std::span<const std::uint64_t> probes = {}) const {
        const auto reads = [&](std::uint64_t at) {
            const std::optional<std::uint8_t> expected = source(at);
            return expected && read(at) == *expected;
        };
        if (!std::all_of(probes.begin(), probes.end(), reads)) {
            return false;
        }
        for (std::uint64_t at = 0; at < alignment.length; ++at) {
            if (!reads(at)) {
                return false;
            }
        }
        return true;
    }
};

// Where the image stands in the read-back with the fewest bytes that
// differ: at its start, or at a multiple of its size, each pair swapped or
// not; of equals, the first.
Laid lay(std::span<const std::uint8_t> image, std::span<const std::uint8_t> read_back) {
    const std::uint64_t size = image.size();
    Laid best{image, read_back, {0, false, std::min<std::uint64_t>(size, read_back.size())}};
    std::uint64_t fewest = best.differing();
    for (std::uint64_t offset = 0; fewest > 0 && offset + size <= read_back.size();
         offset += size) {
        for (const bool swapped : {false, true}) {
            if ((offset == 0 && !swapped) || (swapped && read_back.size() % 2 != 0)) {
                continue;
            }
            const Laid candidate{image, read_back, {offset, swapped, size}};
            if (const std::uint64_t count = candidate.differing(fewest); count < fewest) {
                best = candidate;
                fewest = count;
            }
        }
    }
    return best;
}

// The address line that, fixed at 0 or 1, or the two that, swapped, make
// the read-back what it is.
void find_address_fault(const Laid& laid, Diagnosis& diagnosis) {
    const std::uint64_t size = laid.image.size();
    // Most lines fail at once on the bytes that differ; only a line that
    // accounts for those is held against every byte.
    constexpr std::size_t probe_count = 256;
    const std::vector<std::uint64_t> probes = laid.first_differences(probe_count);
    for (int bit = 0; (std::uint64_t{1} << bit) < laid.alignment.length; ++bit) {
        const std::uint64_t mask = std::uint64_t{1} << bit;
        for (const int reads : {0, 1}) {
            if (laid.reads_as(
                    [&](std::uint64_t at) -> std::optional<std::uint8_t> {
                        const std::uint64_t from = reads == 0 ? at & ~mask : at | mask;
                        return from < size ? std::optional(laid.wanted(from)) : std::nullopt;
                    },
                    probes)) {
                diagnosis.address_line = StuckLine{bit, reads};
                return;
            }
        }
    }
    for (int low = 0; (std::uint64_t{1} << low) < laid.alignment.length; ++low) {
        for (int high = low + 1; (std::uint64_t{1} << high) < laid.alignment.length; ++high) {
            if (laid.reads_as(
                    [&](std::uint64_t at) -> std::optional<std::uint8_t> {
                        const std::uint64_t a = at >> low & 1;
                        const std::uint64_t b = at >> high & 1;
                        const std::uint64_t from = at ^ ((a ^ b) << low | (a ^ b) << high);
                        return from < size ? std::optional(laid.wanted(from)) : std::nullopt;
                    },
                    probes)) {
                diagnosis.address_lines_swapped = std::pair(low, high);
                return;
            }
        }
    }
}

// The data line that reads one value in every byte, where the image has the
// other in some: a line fixed at 0 or 1 (or cut, or shorted). Where several
// do, as in a chip that reads 0x00 throughout, no one line is to blame.
void find_data_fault(const Laid& laid, Diagnosis& diagnosis) {
    std::optional<StuckLine> found;
    for (int bit = 0; bit < 8; ++bit) {
        const auto mask = static_cast<std::uint8_t>(1u << bit);
        for (const int reads : {0, 1}) {
            const std::uint8_t value = reads == 0 ? 0 : mask;
            bool fixed = true;
            bool shows = false;
            for (std::uint64_t at = 0; at < laid.alignment.length && fixed; ++at) {
                fixed = (laid.read(at) & mask) == value;
                shows = shows || (laid.wanted(at) & mask) != value;
            }
            if (fixed && shows) {
                if (found) {
                    return;
                }
                found = StuckLine{bit, reads};
            }
        }
    }
    diagnosis.data_line = found;
}

// Adds the byte at `at` to the class's ranges.
void add(Faulted& faulted, std::uint64_t at) {
    ++faulted.bytes;
    if (!faulted.ranges.empty() && at < faulted.ranges.back().to + page) {
        faulted.ranges.back().to = at + 1;
    } else {
        faulted.ranges.push_back({at, at + 1});
    }
}

// Whether each range reads 0xFF throughout (in the bits `keep`, those of no
// data line said to read one value); those that do take in the 0xFF bytes at
// their edges, so that a range not programmed reads as the programmer left it,
// as far as the ranges beside them, with which they then join.
void mark_erased(const Laid& laid, std::uint8_t keep, Faulted& faulted) {
    const auto erased_at = [&](std::uint64_t at) { return (laid.read(at) & keep) == keep; };
    std::vector<ByteSpan> ranges;
    std::vector<bool> erased_ones;
    for (std::size_t k = 0; k < faulted.ranges.size(); ++k) {
        ByteSpan range = faulted.ranges[k];
        bool erased = true;
        for (std::uint64_t at = range.from; at < range.to && erased; ++at) {
            erased = erased_at(at);
        }
        const std::uint64_t before = ranges.empty() ? 0 : ranges.back().to;
        const std::uint64_t after =
            k + 1 < faulted.ranges.size() ? faulted.ranges[k + 1].from : laid.alignment.length;
        while (erased && range.from > before && erased_at(range.from - 1)) {
            --range.from;
        }
        while (erased && range.to < after && erased_at(range.to)) {
            ++range.to;
        }
        if (erased && !ranges.empty() && erased_ones.back() && ranges.back().to == range.from) {
            ranges.back().to = range.to;
            continue;
        }
        ranges.push_back(range);
        erased_ones.push_back(erased);
    }
    faulted.ranges = std::move(ranges);
    faulted.all_erased = std::move(erased_ones);
}

// The programs of the image, and the directory, that the ranges fall in;
// for a chip of a pair, the ranges of its `part`.
void name_where(const ImageReport& report, const std::optional<ChipPart>& part, Faulted& faulted) {
    const std::uint64_t directory =
        report.size - static_cast<std::uint64_t>(report.entries_total) * 16;
    std::vector<ByteSpan> ranges = faulted.ranges;
    if (part) {
        for (ByteSpan& range : ranges) {
            range = in_image(*part, report.size, range);
        }
    }
    for (const ProgramEntry& program : report.programs) {
        const std::uint64_t end = program.offset + program.recorded_length;
        if (std::any_of(ranges.begin(), ranges.end(),
                        [&](const ByteSpan& r) { return r.from < end && program.offset < r.to; })) {
            faulted.falls_in.push_back(printable(program.name));
        }
    }
    if (std::any_of(ranges.begin(), ranges.end(),
                    [&](const ByteSpan& r) { return r.to > directory; })) {
        faulted.falls_in.emplace_back("the directory");
    }
}

// Each byte that differs, by which bits: 1 where the image has 0 (not
// programmed), 0 where it has 1 (not blank), or both; but for a data line
// that reads one value, whose bit is said already.
void sort_bytes(const ImageReport& report, const Laid& laid, Diagnosis& diagnosis) {
    std::uint8_t keep = 0xFF;
    std::uint8_t line_reads = 0;
    if (diagnosis.data_line) {
        keep = static_cast<std::uint8_t>(~(1u << diagnosis.data_line->line));
        line_reads =
            static_cast<std::uint8_t>(diagnosis.data_line->reads << diagnosis.data_line->line);
    }
    // Without a data line, only the bytes that differ are of a class.
    const auto next = [&](std::uint64_t at) {
        return diagnosis.data_line ? at : laid.next_difference(at);
    };
    for (std::uint64_t at = next(0); at < laid.alignment.length; at = next(at + 1)) {
        const std::uint8_t read = laid.read(at);
        const auto wanted = static_cast<std::uint8_t>((laid.wanted(at) & keep) | line_reads);
        const bool extra = (read & ~wanted) != 0;
        const bool missing = (wanted & ~read) != 0;
        if (extra && missing) {
            ++diagnosis.unexplained;
        } else if (extra) {
            add(diagnosis.not_programmed, at);
        } else if (missing) {
            add(diagnosis.not_blank, at);
        }
    }
    for (Faulted* faulted : {&diagnosis.not_programmed, &diagnosis.not_blank}) {
        mark_erased(laid, keep, *faulted);
        name_where(report, diagnosis.part, *faulted);
    }
}

}  // namespace

bool may_be_a_burn_of(const ImageReport& image, const ImageReport& read) {
    if (!holds_sound_image(read)) {
        return true;
    }
    return read.modus == image.modus &&
           std::equal(image.programs.begin(), image.programs.end(), read.programs.begin(),
                      read.programs.end(), [](const ProgramEntry& a, const ProgramEntry& b) {
                          return a.name == b.name && a.index == b.index &&
                                 a.start_sector == b.start_sector;
                      });
}

bool Diagnosis::says_anything() const {
    return offset || swapped || nothing_programmed || ends_at || address_line ||
           address_lines_swapped || data_line || !not_programmed.empty() || !not_blank.empty();
}

namespace {

// The diagnosis of `image` (the whole image of `image_report`, or a chip's
// `part` of it) laid against its read-back.
Diagnosis diagnose_laid(const ImageReport& image_report, const Laid& laid,
                        const std::optional<ReadBack>& stands, std::optional<ChipPart> part) {
    Diagnosis diagnosis;
    diagnosis.image_size = laid.image.size();
    diagnosis.part = part;
    if (laid.read_back.empty()) {
        return diagnosis;  // nothing was read back: there is nothing to diagnose
    }
    if (laid.alignment.length < laid.image.size()) {
        diagnosis.ends_at = laid.alignment.length;  // a chip too small, whatever it holds
    }
    const std::uint64_t differing = laid.differing();
    if (laid.alignment.length == 0 || differing == 0) {
        return diagnosis;
    }
    const bool said = stands && stands->offset == laid.alignment.offset;
    if (!said && laid.alignment.offset > 0) {
        diagnosis.offset = laid.alignment.offset;
    }
    diagnosis.swapped = !said && laid.alignment.swapped;
    if (laid.reads_as([](std::uint64_t) { return std::optional<std::uint8_t>(0xFF); })) {
        diagnosis.nothing_programmed = true;
        return diagnosis;
    }
    find_address_fault(laid, diagnosis);
    if (diagnosis.address_line || diagnosis.address_lines_swapped) {
        return diagnosis;
    }
    find_data_fault(laid, diagnosis);
    // A read-back that differs in most of its bytes, and not by a line that
    // reads one value, is no image burnt badly but other bytes: its classes
    // would be noise.
    if (!diagnosis.data_line && 2 * differing > laid.alignment.length) {
        Diagnosis none;
        none.image_size = diagnosis.image_size;
        none.part = part;
        return none;
    }
    sort_bytes(image_report, laid, diagnosis);
    return diagnosis;
}

}  // namespace

Diagnosis diagnose(const ImageReport& image_report, std::span<const std::uint8_t> image,
                   std::span<const std::uint8_t> read_back, const std::optional<ReadBack>& stands) {
    return diagnose_laid(image_report, lay(image, read_back), stands, std::nullopt);
}

Diagnosis diagnose_chip(const ImageReport& image_report, std::span<const std::uint8_t> image,
                        ChipPart part, std::span<const std::uint8_t> chip) {
    const Bytes wanted = part_of(image, part);
    return diagnose_laid(image_report, lay(wanted, chip), std::nullopt, part);
}

Standing stand(std::span<const std::uint8_t> image, std::span<const std::uint8_t> read_back) {
    const Laid laid = lay(image, read_back);
    Standing standing{laid.alignment.offset, laid.alignment.swapped, laid.alignment.length,
                      laid.differing(), std::nullopt};
    if (const std::uint64_t at = laid.next_difference(0); at < laid.alignment.length) {
        standing.first = at;
    }
    return standing;
}

}  // namespace rompack::inspect
