/*
 * Turns image listings into JSON. listing_object and out_of_memory_object make one operand's
 * object as a finished json::Text, and json_listing adds the former's texts to the document's
 * array in the order of its vector. Fields come out in the order of the calls below, so moving a
 * statement in write_image moves that member in the output.
 */
#include "listing/listing_json.h"

#include "diagnosis/diagnosis_json.h"
#include "inspect/extract_json.h"
#include "inspect/report_json.h"
#include "listing/listing_text.h"
#include "listing/map_json.h"

namespace rompack::inspect {

namespace {

// Where an image's members stand that begin a line of their own.
constexpr json::Place own_line = json::new_line(3);

void write_program(json::Value value, const ProgramEntry& program) {
    value.object([&](json::Object& object) {
        object.field("index", program.index)
            .field("name", program.name)
            .field("start_sector", program.start_sector)
            .field("offset", program.offset)
            .field("num_cluster", program.num_cluster)
            .field("num_remainder", program.num_remainder)
            .field("length", program.recorded_length);
        // The three flags are taken by position: index 0 is byte2, 1 is byte8 and 2 is byte9. The
        // text listing relies on the same order.
        object.member("flags").object([&](json::Object& flags) {
            flags.field("byte2", program.flags[0])
                .field("byte8", program.flags[1])
                .field("byte9", program.flags[2]);
        });
    });
}

void write_texts(json::Value value, const std::vector<std::string>& texts) {
    value.array(json::on_the_line, [&](json::Array& items) {
        for (const std::string& text : texts) {
            items.add(text);
        }
    });
}

void write_comparison(json::Value value, const Comparison& comparison,
                      const std::optional<Diagnosis>& diagnosis) {
    value.object([&](json::Object& object) {
        object.field("list", comparison.list).field("identical", comparison.identical);
        // The branches exclude one another, and their order matters: a failed comparison gives its
        // error alone, differing sizes are preferred to an offset, and an identical image gets
        // neither.
        if (comparison.failure) {
            // The list's message can be as long as the list: written as it is escaped.
            object.field("error", comparison.failure->message);
        } else if (!comparison.sizes.empty()) {
            object.field("sizes", comparison.sizes);
        } else if (!comparison.identical) {
            object.field("offset", comparison.offset).field("where", comparison.where);
        }
        // Independent of the branch taken above, so a diagnosis can stand beside an error, sizes
        // or an offset.
        if (diagnosis) {
            write_diagnosis(object.member("diagnosis"), *diagnosis);
        }
    });
}

void write_image(json::Object& object, const ImageListing& listing, bool with_map) {
    object.field("path", listing.path);
    // Returns before the inspection is looked at, so a failed operand's object holds its path and
    // error and no empty arrays.
    if (listing.failure) {
        object.field("error", listing.failure->message);
        return;
    }
    const Inspection& inspection = listing.inspection;
    write_report_fields(object, &inspection.report);
    // Filtered by shown_programs, as the text table is, so both forms list the same programs in
    // the same order.
    object.member("programs", own_line).array(json::on_lines(4, 3), [&](json::Array& programs) {
        for (const ProgramEntry& program : shown_programs(listing)) {
            write_program(programs.item(), program);
        }
    });
    write_texts(object.member("problems", own_line), all_problems(listing));
    // Without own_line, unlike its neighbours. The warnings are written in full here, while the
    // text listing may stop at 20.
    write_texts(object.member("warnings"), inspection.warnings);
    if (inspection.comparison) {
        // The diagnosis goes inside the comparison's object, so it is written only where there is
        // a comparison.
        write_comparison(object.member("comparison", own_line), *inspection.comparison,
                         listing.diagnosis);
    }
    if (listing.extraction) {
        // Takes the object itself and not a member's value, because the extraction adds several
        // members beside the others.
        write_extraction(object, *listing.extraction, own_line);
    }
    if (with_map) {
        write_map(object.member("map", own_line), inspection.blocks);
    }
}

}  // namespace

json::Text listing_object(const ImageListing& listing, bool with_map) {
    return json::text_of([&](json::Value& value) {
        value.object([&](json::Object& object) { write_image(object, listing, with_map); });
    });
}

json::Text out_of_memory_object(std::string_view path) {
    return json::text_of([&](json::Value& value) {
        value.object([&](json::Object& object) {
            object.field("path", path).field("error", "Cannot allocate memory");
        });
    });
}

std::string json_listing(const std::vector<ImageListing>& listings, bool with_map) {
    StringOutput out;
    json::write_document(out, [&](json::Value& document) {
        document.array(listing_items, [&](json::Array& images) {
            for (const ImageListing& listing : listings) {
                // A failed listing is added too, so item k of the array belongs to listings[k].
                images.add(listing_object(listing, with_map));
            }
        });
    });
    return out.take();
}

}  // namespace rompack::inspect
