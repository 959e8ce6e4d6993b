/*
 * Writes an extraction as JSON members, with one pass over the written files both filling the
 * array and finding the list's path; `problems` is left out.
 */
#include "inspect/extract_json.h"

#include <optional>
#include <string>

namespace rompack::inspect {

void write_extraction(json::Object& object, const Extraction& extraction, json::Place place) {
    std::optional<std::string> list;
    object.member("extracted", place).array(json::on_the_line, [&](json::Array& written) {
        for (const WrittenFile& file : extraction.written) {
            // With entries 1, 2 and 0 written, the array gets two items and entry 0 gives `list`.
            if (file.entry == 0) {
                list = file.path;
                continue;
            }
            written.item().object([&](json::Object& entry) {
                entry.field("entry", file.entry)
                    .field("path", file.path)
                    .field("length", file.length);
            });
        }
    });
    // Must follow the array, whose callback sets `list`.
    object.field("list", list);
    object.member("failures").array(json::on_the_line, [&](json::Array& failures) {
        for (const std::string& failure : extraction.failures) {
            failures.add(failure);
        }
    });
}

}  // namespace rompack::inspect
