#include "diff/diff_json.h"

#include "diagnosis/diagnosis_json.h"
#include "inspect/report_json.h"

namespace rompack::inspect {

namespace {

// Each member of the document but the first on a line of its own.
constexpr json::Place own_line = json::new_line(1);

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
    return applies ? std::optional(value) : std::nullopt;
}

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

}  // namespace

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
            object.field("elsewhere", verdict.entries.elsewhere, own_line)
                .field("offset", verdict.bytes.offset, own_line)
                .field("unread_rest", verdict.bytes.unread_rest, own_line);
            if (verdict.diagnosis) {
                write_diagnosis(object.member("diagnosis", own_line), *verdict.diagnosis);
            } else {
                object.field("diagnosis", nullptr, own_line);
            }
        });
    });
}

}  // namespace rompack::inspect
