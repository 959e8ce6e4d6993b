/*
 * Turns a Diagnosis into one JSON object, with helpers filling the nested values for a stuck line
 * and for a class of faulted bytes. Nothing is left out when a class found nothing: its key is
 * still written, with null, false, zero or empty arrays, so a reader meets the same keys for each
 * diagnosis.
 */
#include "diagnosis/diagnosis_json.h"

namespace rompack::inspect {

namespace {

void write_line(json::Value value, const std::optional<StuckLine>& line) {
    if (!line) {
        value.null();
        return;
    }
    value.object([&](json::Object& object) {
        object.field("line", line->line).field("reads", line->reads);
    });
}

// Bounds go out half-open, as ByteSpan holds them: a lone byte at 0x200 is the pair 0x200, 0x201,
// where the text form names just 0x00200. The all_erased flags are not written.
void write_faulted(json::Value value, const Faulted& faulted) {
    value.object([&](json::Object& object) {
        object.field("bytes", faulted.bytes);
        object.member("ranges").array(json::on_the_line, [&](json::Array& ranges) {
            for (const ByteSpan& range : faulted.ranges) {
                ranges.item().array(json::on_the_line, [&](json::Array& bounds) {
                    bounds.add(range.from).add(range.to);
                });
            }
        });
        object.member("falls_in").array(json::on_the_line, [&](json::Array& names) {
            for (const std::string& name : faulted.falls_in) {
                names.add(name);
            }
        });
    });
}

}  // namespace

void write_diagnosis(json::Value value, const Diagnosis& diagnosis) {
    value.object([&](json::Object& object) {
        // The part is turned into its word inside an optional, so that a diagnosis of a whole
        // image passes on an empty one.
        object.field("image_size", diagnosis.image_size)
            .field("part",
                   diagnosis.part ? std::optional(part_word(*diagnosis.part)) : std::nullopt)
            .field("offset", diagnosis.offset)
            .field("swapped", diagnosis.swapped)
            .field("nothing_programmed", diagnosis.nothing_programmed)
            .field("ends_at", diagnosis.ends_at);
        write_line(object.member("address_line"), diagnosis.address_line);
        // The pair is written by hand as a two-element array, so its empty case needs its own
        // null.
        if (const auto& lines = diagnosis.address_lines_swapped) {
            object.member("address_lines_swapped").array(json::on_the_line, [&](json::Array& both) {
                both.add(lines->first).add(lines->second);
            });
        } else {
            object.field("address_lines_swapped", nullptr);
        }
        write_line(object.member("data_line"), diagnosis.data_line);
        write_faulted(object.member("not_programmed"), diagnosis.not_programmed);
        write_faulted(object.member("not_blank"), diagnosis.not_blank);
        object.field("unexplained", diagnosis.unexplained);
    });
}

void write_diagnosis(json::Value value, const std::optional<Diagnosis>& diagnosis) {
    if (diagnosis) {
        write_diagnosis(value, *diagnosis);
    } else {
        value.null();
    }
}

}  // namespace rompack::inspect
