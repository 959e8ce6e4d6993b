/*
 * Writes the outcome of a two-file comparison or of a pair check as one JSON document, building it
 * through nested callbacks. write_diff and write_pair are the entry points: each describes whole
 * files with write_side, then adds what the verdict says. Both take finished results and compare
 * nothing themselves. A value that does not apply mostly becomes null through an empty
 * std::optional, so a reader can tell it from a real 0 or false.
 */
#include "diff/diff_json.h"

#include <array>

#include "common/printable.h"

#include "diagnosis/diagnosis_json.h"
#include "inspect/report_json.h"

namespace rompack::inspect {

namespace {

// Each member of the document but the first on a line of its own.
constexpr json::Place own_line = json::new_line(1);

// A file that could not be read has only a default report, so a null pointer is passed in its
// place and "problems" stays an empty array. An empty array alone therefore does not mean a good
// file; "error" has to be null too.
void write_side(json::Value value, const DiffSide& side) {
    value.object([&](json::Object& object) {
        object.field("path", side.path);
        write_report_fields(object, side.failure ? nullptr : &side.report);
        object.member("problems").array(json::on_the_line, [&](json::Array& problems) {
            if (!side.failure) {
                for (const std::string& problem : side.report.problems) {
                    problems.add(problem);
                }
            }
        });
        object.field("error", side.failure ? std::optional(side.failure->message) : std::nullopt);
    });
}

// A number where it applies, else null.
template <typename T>
std::optional<T> where(bool applies, T value) {
    // `value` is worked out before the call even when `applies` is false, so a caller must pass an
    // expression that is valid in both cases. That is why callers repeat their test and give "" or
    // 0 as a filler.
    return applies ? std::optional(value) : std::nullopt;
}

// EntryChange holds 0 for a side that has no entry, which must not pass for a real place. A
// program added as entry 3 at sector 40 gives null for both old members and for the offset, while
// a changed one that differs in its first byte gives offset 0.
void write_change(json::Value value, const EntryChange& change) {
    const bool old_side = change.kind != EntryChange::Kind::added;
    const bool new_side = change.kind != EntryChange::Kind::removed;
    value.object([&](json::Object& object) {
        object.field("change", change_word(change.kind))
            .field("name", change.name)
            .field("old_entry", where(old_side, change.old_entry))
            .field("old_sector", where(old_side, change.old_sector))
            .field("new_entry", where(new_side, change.new_entry))
            .field("new_sector", where(new_side, change.new_sector))
            .field("offset", where(change.kind == EntryChange::Kind::changed, change.offset));
    });
}

// A chip of a pair, and how it holds its part, where the pair was judged.
void write_chip(json::Value value, const DiffSide& chip, const ChipVerdict* verdict) {
    value.object([&](json::Object& object) {
        const bool read = !chip.failure;
        // A size that is not exact is only a lower bound, so null is written instead.
        object.field("path", chip.path)
            .field("size",
                   read && chip.report.size_exact ? std::optional(chip.report.size) : std::nullopt)
            .field("crc32", read && chip.report.whole
                                ? std::optional(hex(chip.report.crc32, 8, false))
                                : std::nullopt);
        // Unlike the other members, "format" is left out, not null, when there is no source.
        if (read && chip.report.source) {
            write_source(object.member("format"), *chip.report.source);
        }
        object.field("error", chip.failure ? std::optional(chip.failure->message) : std::nullopt);
        // Indexed by the numeric value of `rest`, so the words must keep the order of its
        // enumerators.
        constexpr std::array<const char*, 3> rests{"erased", "repeats", "other"};
        // Two levels: a null pointer when the pair was not judged, an empty optional when the chip
        // was judged and does not hold its part. "holds" is then null or false, and `held` guards
        // each dereference below.
        const std::optional<ReadBack>* holds = verdict ? &verdict->holds : nullptr;
        const bool held = holds && *holds;
        object.field("part", where(verdict != nullptr, verdict ? part_word(verdict->part) : ""))
            .field("holds", where(verdict != nullptr, held))
            .field("offset", where(held, held ? (*holds)->offset : 0))
            .field("rest", where(held, held ? rests[static_cast<std::size_t>((*holds)->rest)] : ""))
            .field("differing",
                   where(verdict != nullptr, verdict ? verdict->standing.differing : 0))
            .field("first", verdict ? verdict->standing.first : std::nullopt);
        write_diagnosis(object.member("diagnosis"),
                        verdict ? verdict->diagnosis : std::optional<Diagnosis>());
    });
}

}  // namespace

void write_pair(Output& out, const PairRun& run) {
    const std::optional<PairVerdict>& verdict = run.verdict;
    json::write_document(out, [&](json::Value& document) {
        document.object([&](json::Object& object) {
            write_side(object.member("image"), run.sides[0]);
            object.member("chips", own_line).array(json::on_lines(3, 1), [&](json::Array& chips) {
                for (std::size_t k = 0; k < 2; ++k) {
                    // The image is side 0, so chip k of the verdict belongs to side k + 1.
                    write_chip(chips.item(), run.sides[k + 1],
                               verdict ? &verdict->chips[k] : nullptr);
                }
            });
            // Without a verdict "split" and "reversed" are null, but "same_image" is false, in
            // step with a status other than 0.
            object
                .field("split",
                       where(verdict.has_value(), verdict ? split_word(verdict->split) : ""),
                       own_line)
                .field("reversed", where(verdict.has_value(), verdict && verdict->reversed),
                       own_line)
                .field("same_image", verdict && verdict->holds(), own_line);
        });
    });
}

// When the files were not compared by entries, `verdict.entries` is still empty: "changes" is []
// and "elsewhere" null without the images being alike. "same" and "same_image" can disagree both
// ways: an image and its read-back with an erased rest give false and true, two identical files
// that hold no sound image give true and false.
void write_diff(Output& out, const DiffSide& old_image, const DiffSide& new_image,
                const DiffVerdict& verdict) {
    json::write_document(out, [&](json::Value& document) {
        document.object([&](json::Object& object) {
            write_side(object.member("old"), old_image);
            write_side(object.member("new", own_line), new_image);
            object.field("same", verdict.bytes.same, own_line)
                .field("same_image", verdict.same_and_sound(), own_line);
            object.member("changes", own_line).array(json::on_lines(3, 1), [&](json::Array& all) {
                for (const EntryChange& change : verdict.entries.changes) {
                    write_change(all.item(), change);
                }
            });
            // "elsewhere" counts from the start of the image, "offset" from the start of the bytes
            // compared.
            object.field("elsewhere", verdict.entries.elsewhere, own_line)
                .field("offset", verdict.bytes.offset, own_line)
                .field("unread_rest", verdict.bytes.unread_rest, own_line);
            write_diagnosis(object.member("diagnosis", own_line), verdict.diagnosis);
        });
    });
}

}  // namespace rompack::inspect
