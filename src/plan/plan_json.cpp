/*
 * Writes the plan as one JSON object through nested callbacks, each filling the object or array
 * handed to it, so members come out in the order of the calls. A sized list gets its programs, its
 * fit and the choices that follow; any other gets nulls and a reason. The outer fits is rompack's
 * verdict and the one inside fit comes from the sizing alone, so a list refused for another reason
 * can show false and then true.
 */
#include "plan/plan_json.h"

#include "common/json.h"
#include "input/config.h"

namespace rompack {

namespace {

// Where the members stand that begin a line of their own.
constexpr json::Place own_line = json::new_line(1);

// `config` must be that of the mode `fit` was worked out for: blocks_total comes from it, the
// other counts from `fit`.
void write_fit(json::Object& object, const Fit& fit, const ModeConfig& config) {
    object.field("fits", fit.fits())
        .field("blocks", fit.blocks_needed)
        .field("blocks_total", blocks_in_image(config))
        .field("directory_in_fill", fit.directory_in_fill)
        .field("blocks_over", fit.blocks_over)
        .field("blocks_free", fit.fits() ? std::optional(fit.blocks_free) : std::nullopt);
}

void write_programs(json::Value value, const Plan& plan, const ModeConfig& config) {
    value.array(json::on_lines(2, 1), [&](json::Array& programs) {
        for (std::size_t k = 0; k < plan.sizes->programs.size(); ++k) {
            const ListedProgram& program = plan.sizes->programs[k];
            programs.item().object([&](json::Object& object) {
                // Entries are numbered from 1, as in leave_out: index 0 is entry 1.
                object.field("entry", k + 1)
                    .field("name", program.name)
                    .field("path", program.path)
                    .field("length", program.length)
                    .field("blocks", blocks_taken(config, program.length));
            });
        }
    });
}

// What to leave out, the fit of the rest, and of each other mode.
void write_choices(json::Object& object, const Plan& plan, const ModeConfig& config) {
    object.member("leave_out", own_line).array(json::on_the_line, [&](json::Array& entries) {
        for (const std::size_t k : plan.leave_out) {
            entries.add(k + 1);
        }
    });
    // With 3 programs and all 3 to leave out there is no rest to describe, so it is null, as it is
    // when nothing need go.
    if (!plan.fit.fits() && plan.leave_out.size() < plan.lengths.size()) {
        object.member("rest").object(
            [&](json::Object& rest) { write_fit(rest, plan.rest, config); });
    } else {
        object.field("rest", nullptr);
    }
    object.member("other_modes", own_line).array(json::on_the_line, [&](json::Array& others) {
        for (const std::pair<std::string, Fit>& other : plan.other_modes) {
            others.item().object([&](json::Object& mode) {
                mode.field("mode", other.first);
                // Takes the other mode's own config, since blocks_total must be that mode's.
                write_fit(mode, other.second, get_config(other.first));
            });
        }
    });
}

// Needs plan.sizes, which write_plan checks first; write_programs reads it unchecked too.
void write_sized(json::Object& object, const Plan& plan) {
    const std::string& modus = plan.sizes->modus;
    const ModeConfig config = get_config(modus);
    object.field("image", plan.sizes->outputfile).field("mode", modus);
    write_programs(object.member("programs", own_line), plan, config);
    object.member("fit", own_line).object([&](json::Object& fit) {
        write_fit(fit, plan.fit, config);
    });
    write_choices(object, plan, config);
}

}  // namespace

void write_plan(Output& out, const Plan& plan) {
    json::write_document(out, [&](json::Value& document) {
        document.object([&](json::Object& object) {
            object.field("list", plan.list)
                .field("fits", !plan.verdict.refusal)
                .field("refusal", plan.verdict.refusal);
            if (plan.sizes) {
                write_sized(object, plan);
                return;
            }
            // These four keep their keys with null; leave_out, rest and other_modes are absent
            // here, and unplanned appears only here.
            for (const char* key : {"image", "mode", "programs", "fit"}) {
                object.field(key, nullptr);
            }
            object.field("unplanned", plan.unplanned);
        });
    });
}

// Has no fits member: a reader can tell this object from a plan by its error.
void write_plan_failure(Output& out, std::string_view list, std::string_view error) {
    json::write_document(out, [&](json::Value& document) {
        document.object(
            [&](json::Object& object) { object.field("list", list).field("error", error); });
    });
}

}  // namespace rompack
