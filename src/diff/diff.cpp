#include "diff/diff.h"

#include <algorithm>
#include <array>

#include "common/same_bytes.h"
#include "inspect/extract.h"
#include "inspect/operand.h"

namespace rompack::inspect {

namespace {

// The bytes of a program's recorded length, cut at the image's end.
std::span<const std::uint8_t> program_bytes(const DiffSide& side, const ProgramEntry& program) {
    const std::span<const std::uint8_t> image = side.image();
    const std::uint64_t start = std::min<std::uint64_t>(program.offset, image.size());
    const std::uint64_t length =
        std::min<std::uint64_t>(program.recorded_length, image.size() - start);
    return image.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
}

// The first offset at which the two differ, or nothing when they are the same.
std::optional<std::uint64_t> first_difference(std::span<const std::uint8_t> a,
                                              std::span<const std::uint8_t> b) {
    const std::uint64_t offset = same_prefix(a, b);
    if (offset == a.size() && a.size() == b.size()) {
        return std::nullopt;
    }
    return offset;
}

// The entry of `image` that is the `nth` (from 0) of those named `name`.
const ProgramEntry* nth_named(const ImageReport& image, const std::string& name, std::size_t nth) {
    for (const ProgramEntry& program : image.programs) {
        if (program.name == name && nth-- == 0) {
            return &program;
        }
    }
    return nullptr;
}

// True when the side's bytes are its file's with each pair swapped back.
bool swapped(const DiffSide& side) {
    return side.report.read_back && side.report.read_back->swapped;
}

// The first offset at which two files differ, `as_read` as it was read and
// `swapped_back` with each of its pairs swapped back (its size even), or
// nothing when they do not.
std::optional<std::uint64_t> first_difference_swapped(std::span<const std::uint8_t> as_read,
                                                      std::span<const std::uint8_t> swapped_back) {
    const std::size_t common = std::min(as_read.size(), swapped_back.size());
    for (std::size_t at = 0; at < common; ++at) {
        if (as_read[at] != swapped_back[at ^ 1]) {
            return at;
        }
    }
    return as_read.size() == swapped_back.size() ? std::nullopt
                                                 : std::optional<std::uint64_t>(common);
}

}  // namespace

bool read_to_its_end(const DiffSide& side) {
    return side.whole || (side.report.size_exact && side.report.size == side.bytes.size());
}

const char* change_word(EntryChange::Kind kind) {
    constexpr std::array<const char*, 4> words{"added", "removed", "changed", "moved"};
    return words[static_cast<std::size_t>(kind)];
}

ImageDiff diff_images(const DiffSide& old_image, const DiffSide& new_image) {
    ImageDiff diff;
    std::vector<bool> matched(old_image.report.programs.size(), false);
    const std::vector<ProgramEntry>& programs = new_image.report.programs;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        const ProgramEntry& now = programs[k];
        const auto nth = static_cast<std::size_t>(
            std::count_if(programs.begin(), programs.begin() + static_cast<std::ptrdiff_t>(k),
                          [&](const ProgramEntry& p) { return p.name == now.name; }));
        const ProgramEntry* before = nth_named(old_image.report, now.name, nth);
        EntryChange change{EntryChange::Kind::added, now.name, 0, now.index, 0,
                           now.start_sector,         0};
        if (before != nullptr) {
            matched[static_cast<std::size_t>(before - old_image.report.programs.data())] = true;
            change.old_entry = before->index;
            change.old_sector = before->start_sector;
            const std::optional<std::uint64_t> differs =
                first_difference(program_bytes(old_image, *before), program_bytes(new_image, now));
            if (differs) {
                change.kind = EntryChange::Kind::changed;
                change.offset = *differs;
            } else if (before->index != now.index || before->start_sector != now.start_sector) {
                change.kind = EntryChange::Kind::moved;
            } else {
                continue;
            }
        }
        diff.changes.push_back(std::move(change));
    }
    for (std::size_t k = 0; k < matched.size(); ++k) {
        if (!matched[k]) {
            const ProgramEntry& gone = old_image.report.programs[k];
            diff.changes.push_back(
                {EntryChange::Kind::removed, gone.name, gone.index, 0, gone.start_sector, 0, 0});
        }
    }
    if (diff.changes.empty()) {
        diff.elsewhere = first_difference(old_image.image(), new_image.image());
    }
    return diff;
}

ByteComparison compare_bytes(const DiffSide& a, const DiffSide& b) {
    ByteComparison comparison;
    if (a.failure || b.failure) {
        return comparison;
    }
    // A byte that differs, or where the shorter one ended: of the files as
    // they were read, where one of them was read with its pairs swapped back.
    comparison.offset = swapped(a) == swapped(b) ? first_difference(a.bytes, b.bytes)
                        : swapped(b)             ? first_difference_swapped(a.bytes, b.bytes)
                                                 : first_difference_swapped(b.bytes, a.bytes);
    if (comparison.offset) {
        return comparison;
    }
    if (read_to_its_end(a) && read_to_its_end(b)) {
        comparison.same = true;
    } else if (read_to_its_end(a) || read_to_its_end(b)) {
        comparison.offset = a.bytes.size();  // where the one that ended there ends
    } else {
        comparison.unread_rest = true;  // both read as far as romdir reads
    }
    return comparison;
}

DiffVerdict diff_files(const DiffSide& old_image, const DiffSide& new_image) {
    DiffVerdict verdict;
    verdict.bytes = compare_bytes(old_image, new_image);
    if (old_image.sound() && new_image.sound()) {
        verdict.by_entries = true;
        verdict.entries = diff_images(old_image, new_image);
        verdict.other_rest = rest_departs(old_image.report) || rest_departs(new_image.report);
    }
    // Another image has programs added, removed or moved; a chip that
    // failed to take the image keeps its directory, or loses it.
    if (old_image.sound() && !new_image.failure && new_image.whole &&
        may_be_a_burn_of(old_image.report, new_image.report) && !verdict.same_and_sound() &&
        !verdict.bytes.same) {
        Diagnosis diagnosis = diagnose(old_image.report, old_image.image(), new_image.bytes,
                                       new_image.report.read_back);
        if (diagnosis.says_anything()) {
            verdict.diagnosis = std::move(diagnosis);
        }
    }
    return verdict;
}

namespace {

// The file at `path` as --diff reads it, its bytes kept in `read`; or its
// failure, said on `err`.
DiffSide read_side(const std::string& path, Bytes& read, Output& err) {
    DiffSide side;
    side.path = path;
    // Read as far as an image reaches and a byte more, whatever its size.
    Expected<Inspected> inspected = inspect_file(side.path, {}, true);
    if (!inspected) {
        err << "romdir: " << side.path << ": " << inspected.failure().message << "\n";
        side.failure = inspected.outcome();
        return side;
    }
    side.report = std::move(inspected->inspection.report);
    read = std::move(inspected->bytes);
    side.bytes = read;
    side.whole = inspected->whole;
    return side;
}

}  // namespace

DiffRun diff_two(const std::string& old_path, const std::string& new_path, Output& err) {
    Safeguard({old_path, new_path}).standard_output_refusal().or_throw();
    DiffRun run;
    run.sides[0] = read_side(old_path, run.read[0], err);
    run.sides[1] = read_side(new_path, run.read[1], err);
    run.verdict = diff_files(run.sides[0], run.sides[1]);
    if (run.sides[0].failure || run.sides[1].failure) {
        run.status = 2;
    } else {
        run.status = run.verdict.same_and_sound() ? 0 : 1;
    }
    return run;
}

PairRun diff_pair(const std::array<std::string, 3>& paths, Output& err) {
    Safeguard({paths.begin(), paths.end()}).standard_output_refusal().or_throw();
    PairRun run;
    for (std::size_t k = 0; k < 3; ++k) {
        run.sides[k] = read_side(paths[k], run.read[k], err);
    }
    const auto& [image, low, high] = run.sides;
    if (image.failure || low.failure || high.failure) {
        run.status = 2;
        return run;
    }
    if (image.report.kind == FileKind::image && image.whole) {
        run.verdict = judge_pair(image.report, image.image(),
                                 {ChipBytes{low.bytes, read_to_its_end(low)},
                                  ChipBytes{high.bytes, read_to_its_end(high)}});
    }
    run.status = run.verdict && run.verdict->holds() ? 0 : 1;
    return run;
}

}  // namespace rompack::inspect
