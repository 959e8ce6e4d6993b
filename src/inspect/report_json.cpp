/*
 * Turns an image report into members of a JSON object that the caller has already opened.
 * write_report_fields writes the flat members itself and hands each nested one to write_source or
 * write_read_back, which fill the single value they are given. What a file lacks goes through an
 * empty optional and comes out as null, so a reader finds the key either way; only the format of a
 * records file is left out instead.
 */
#include "inspect/report_json.h"

#include <array>

#include "common/printable.h"

namespace rompack::inspect {

namespace {

void write_read_back(json::Value value, const std::optional<ReadBack>& read_back) {
    if (!read_back) {
        value.null();
        return;
    }
    // Indexed by the enumerator's number, so the words must stand in the order of ReadBack::Rest;
    // its mirror is said as "repeats" here.
    constexpr std::array<const char*, 3> rests{"erased", "repeats", "other"};
    value.object([&](json::Object& object) {
        object.field("image_size", read_back->image_size)
            .field("crc32", hex(read_back->image_crc32, 8, false))
            .field("rest", rests[static_cast<std::size_t>(read_back->rest)])
            .field("departs", read_back->rest == ReadBack::Rest::other
                                  ? std::optional(read_back->departs)
                                  : std::nullopt)
            .field("offset", read_back->offset)
            .field("swapped", read_back->swapped);
    });
}

}  // namespace

void write_source(json::Value value, const Source& source) {
    value.object([&](json::Object& object) {
        object.field("name", formats::format_word(source.format)).field("records", source.records);
        // Each gap is a pair whose second number is the first address past it, unlike the text,
        // which names the last address left out. No gaps give an empty array.
        object.member("gaps").array(json::on_the_line, [&](json::Array& gaps) {
            for (const formats::Range& gap : source.gaps) {
                gaps.item().array(json::on_the_line,
                                  [&](json::Array& range) { range.add(gap.from).add(gap.to); });
            }
        });
    });
}

void write_report_fields(json::Object& object, const ImageReport* report) {
    constexpr std::array<const char*, 4> kinds{"image", "erased", "all_zero", "no_image"};
    if (report == nullptr) {
        // These keys repeat those written below, so a member added there needs its key here too.
        for (const char* key : {"kind", "size", "mode", "crc32", "read_back", "entries_used",
                                "entries_total", "blocks_free", "blocks_total"}) {
            object.field(key, nullptr);
        }
        return;
    }
    const bool image = report->kind == FileKind::image;
    // A number that only an image of a mode has.
    const auto of_image = [&](auto n) { return image ? std::optional(n) : std::nullopt; };
    object.field("kind", kinds[static_cast<std::size_t>(report->kind)])
        .field("size", report->size_exact ? std::optional(report->size) : std::nullopt)
        .field("mode", image ? std::optional(report->modus) : std::nullopt)
        .field("crc32", report->whole ? std::optional(hex(report->crc32, 8, false)) : std::nullopt);
    if (report->source) {
        write_source(object.member("format"), *report->source);
    }
    write_read_back(object.member("read_back"), report->read_back);
    // An image without programs gives 0 here, where a file that is no image gives null.
    object.field("entries_used", of_image(report->programs.size()))
        .field("entries_total", of_image(report->entries_total))
        .field("blocks_free", of_image(report->blocks_free))
        .field("blocks_total", of_image(report->blocks_total));
}

}  // namespace rompack::inspect
