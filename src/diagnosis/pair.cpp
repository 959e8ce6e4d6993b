#include "diagnosis/pair.h"

#include <algorithm>
#include <limits>

#include "common/same_bytes.h"
#include "inspect/crc32.h"

namespace rompack::inspect {

namespace {

bool is_erased(std::span<const std::uint8_t> bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0xFF; });
}

bool same(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return a.size() == b.size() && same_prefix(a, b) == a.size();
}

// Where `chip` holds `part` byte for byte: its blocks of the part's size
// erased up to the first that is the part, and after it all erased, or all
// the part again from the start (a chip whose top address lines are not
// wired); a last block that is cut short, as far as it goes.
std::optional<ReadBack> holds_part(std::span<const std::uint8_t> part,
                                   std::span<const std::uint8_t> chip) {
    const std::size_t size = part.size();
    if (size == 0 || chip.size() < size) {
        return std::nullopt;
    }
    const std::size_t blocks = (chip.size() + size - 1) / size;
    const auto block = [&](std::size_t k) {
        return chip.subspan(k * size, std::min(size, chip.size() - k * size));
    };
    std::size_t first = 0;
    while (first < blocks && !same(block(first), part) && is_erased(block(first))) {
        ++first;
    }
    if (first == blocks || !same(block(first), part)) {
        return std::nullopt;
    }
    bool erased = true;
    bool repeats = first == 0;
    for (std::size_t k = first + 1; k < blocks; ++k) {
        const std::span<const std::uint8_t> rest = block(k);
        erased = erased && is_erased(rest);
        repeats = repeats && same(rest, part.first(rest.size()));
    }
    if (!erased && !repeats) {
        return std::nullopt;
    }
    return ReadBack{size, crc32(part),  erased ? ReadBack::Rest::erased : ReadBack::Rest::mirror,
                    0,    first * size, false};
}

// How many bytes of `part` the chip does not give as it should, as it stands.
std::uint64_t misses(const Standing& standing, std::uint64_t part_size) {
    return standing.differing + (part_size - standing.length);
}

}  // namespace

PairVerdict judge_pair(const ImageReport& image_report, std::span<const std::uint8_t> image,
                       const std::array<ChipBytes, 2>& chips) {
    PairVerdict best;
    std::uint64_t fewest = std::numeric_limits<std::uint64_t>::max();
    for (const ChipPart::Split split : {ChipPart::Split::halves, ChipPart::Split::bytes}) {
        for (const bool reversed : {false, true}) {
            PairVerdict verdict{split, reversed, {}};
            std::uint64_t missed = 0;
            for (std::size_t k = 0; k < 2; ++k) {
                const ChipPart part{split, static_cast<int>(k) ^ (reversed ? 1 : 0)};
                const Bytes wanted = part_of(image, part);
                verdict.chips[k].part = part;
                verdict.chips[k].standing = stand(wanted, chips[k].bytes);
                missed += misses(verdict.chips[k].standing, wanted.size());
            }
            if (missed < fewest) {
                fewest = missed;
                best = verdict;
            }
        }
    }
    for (std::size_t k = 0; k < 2; ++k) {
        ChipVerdict& chip = best.chips[k];
        const Bytes wanted = part_of(image, chip.part);
        chip.unread_rest = !chips[k].whole;
        if (!chip.unread_rest) {
            chip.holds = holds_part(wanted, chips[k].bytes);
        }
        if (!chip.holds && misses(chip.standing, wanted.size()) > 0) {
            Diagnosis diagnosis = diagnose_chip(image_report, image, chip.part, chips[k].bytes);
            if (diagnosis.says_anything()) {
                chip.diagnosis = std::move(diagnosis);
            }
        }
    }
    return best;
}

}  // namespace rompack::inspect
