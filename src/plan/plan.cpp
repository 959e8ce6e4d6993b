#include "driver/plan.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/error.h"
#include "image/build_image.h"
#include "image/fit.h"
#include "input/config.h"
#include "input/list_file.h"
#include "inspect/listing.h"
#include "inspect/printable.h"

namespace rompack {

namespace {

// rompack's own verdict on the list: its refusal, or the free blocks of the
// image it writes.
struct Verdict {
    std::optional<std::string> refusal;
    std::int64_t blocks_free = 0;
};

// Raises SystemError as rompack would fail.
Verdict rompacks_verdict(const std::string& list) {
    try {
        ListContents contents = get_file_contents(list);
        Expected<BuiltImage> image =
            build_image(contents.modus, std::move(contents.contents), contents.unread_lengths);
        if (!image) {
            return {std::move(image.failure().message)};
        }
        return {std::nullopt, image->free_blocks};
    } catch (InputError& error) {
        return {error.release_message()};
    }
}

// What the plan found: the verdict, and, where the list could be sized, its
// programs, their fit in each mode and what to leave out.
struct Plan {
    std::string list;
    Verdict verdict;
    std::optional<ListSizes> sizes;
    std::vector<std::uint64_t> lengths;
    Fit fit;  // in the list's mode
    std::vector<std::size_t> leave_out;
    Fit rest;  // of the programs not left out
    std::vector<std::pair<std::string, Fit>> other_modes;
};

Plan make_plan(const std::string& list) {
    Plan plan{list, rompacks_verdict(list), {}, {}, {}, {}, {}, {}};
    try {
        plan.sizes = get_file_sizes(list);
    } catch (const InputError&) {
        return plan;  // the verdict says why
    }
    for (const ListedProgram& program : plan.sizes->programs) {
        plan.lengths.push_back(program.length);
    }
    const ModeConfig config = get_config(plan.sizes->modus);
    plan.fit = fit_of(config, plan.lengths);
    if (!plan.fit.fits()) {
        plan.leave_out = fewest_to_leave_out(config, plan.lengths);
        plan.rest = fit_of(config, lengths_without(plan.lengths, plan.leave_out));
    }
    for (const Mode& mode : modes) {
        if (mode.code != plan.sizes->modus) {
            plan.other_modes.emplace_back(std::string(mode.code),
                                          fit_of(get_config(mode.code), plan.lengths));
        }
    }
    return plan;
}

// A column of `width` characters, the text at its right.
std::string right(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string left(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

std::string program_table(const Plan& plan, const ModeConfig& config) {
    std::size_t name_width = 12;
    for (const ListedProgram& program : plan.sizes->programs) {
        name_width = std::max(name_width, inspect::printable(program.name).size());
    }
    std::string text = "      #  " + left("program", name_width) + "     length  blocks\n";
    for (std::size_t k = 0; k < plan.sizes->programs.size(); ++k) {
        const ListedProgram& program = plan.sizes->programs[k];
        text += right(std::to_string(k + 1), 7) + "  " +
                left(inspect::printable(program.name), name_width) +
                right(std::to_string(program.length), 11) +
                right(std::to_string(blocks_taken(config, program.length)), 8) + "\n";
    }
    const std::string indent(9, ' ');
    text += indent + left("the directory", name_width + 11) +
            (plan.fit.directory_in_fill ? "  in the last program's zero fill" : right("1", 8)) +
            "\n";
    text += indent + left("in all", name_width + 11) +
            right(std::to_string(plan.fit.blocks_needed), 8) + " of " +
            std::to_string(blocks_in_image(config)) + "\n";
    return text;
}

// The image's name on the list's first line, for another mode: its name
// begins with the mode's code.
std::string renamed(const std::string& outputfile, const std::string& from, const std::string& to) {
    const std::size_t name = outputfile.find_last_of("/\\") + 1;
    return outputfile.substr(0, name) + to + outputfile.substr(name + from.size());
}

// "1 block more than the 64 of M048", and why when only the directory is left out.
std::string over_line(const Fit& fit, const ModeConfig& config, const std::string& modus) {
    const std::uint64_t total = blocks_in_image(config);
    std::string text = inspect::count_of(fit.blocks_over, "block") + " more than the " +
                       std::to_string(total) + " of " + modus;
    if (fit.program_blocks == total) {
        text += ": the programs take all " + std::to_string(total) +
                ", and no zero fill of theirs holds the directory's " +
                std::to_string(directory_region_size(config)) + " bytes";
    }
    return text;
}

// The programs to leave out, "#4 BIG.BIN (62 blocks)", the first ten of
// them: more is a list for --json.
std::string leave_out_line(const Plan& plan, const ModeConfig& config) {
    constexpr std::size_t named = 10;
    std::string names;
    for (std::size_t n = 0; n < plan.leave_out.size() && n < named; ++n) {
        const std::size_t k = plan.leave_out[n];
        const ListedProgram& program = plan.sizes->programs[k];
        names += (names.empty() ? "" : ", ") + std::string("#") + std::to_string(k + 1) + " " +
                 inspect::printable(program.name) + " (" +
                 inspect::count_of(blocks_taken(config, program.length), "block") + ")";
    }
    if (plan.leave_out.size() > named) {
        names +=
            " and " + std::to_string(plan.leave_out.size() - named) + " more, which --json lists";
    }
    return "leave out " + inspect::count_of(plan.leave_out.size(), "program") +
           " and the rest fit, with " +
           inspect::count_of(static_cast<std::uint64_t>(plan.rest.blocks_free), "block") +
           " free: " + names;
}

std::string verdict_text(const Plan& plan) {
    const std::string said = plan.list + ": ";
    if (!plan.verdict.refusal) {
        return said + "fits: rompack writes " + plan.sizes->outputfile + " with " +
               inspect::count_of(static_cast<std::uint64_t>(plan.verdict.blocks_free), "block") +
               " free\n";
    }
    std::string text = said + "rompack refuses it: " + *plan.verdict.refusal + "\n";
    if (!plan.sizes) {
        return text;
    }
    const std::string& modus = plan.sizes->modus;
    const ModeConfig config = get_config(modus);
    if (plan.fit.too_many) {
        text += said + inspect::count_of(plan.lengths.size(), "program") + ", " +
                std::to_string(plan.lengths.size() - config.max_number_of_files) +
                " more than the " + std::to_string(config.max_number_of_files) + " entries of " +
                modus + "\n";
    }
    if (plan.fit.blocks_over > 0) {
        text += said + over_line(plan.fit, config, modus) + "\n";
    }
    if (!plan.fit.fits() && plan.leave_out.size() == plan.lengths.size()) {
        // A list of none is no list.
        text += said + "not one of its programs fits an image of " + modus + " alone\n";
    } else if (!plan.fit.fits()) {
        text += said + leave_out_line(plan, config) + "\n";
    }
    for (const auto& [other, fit] : plan.other_modes) {
        text += said + other +
                (fit.fits()
                     ? " holds them all, with " +
                           inspect::count_of(static_cast<std::uint64_t>(fit.blocks_free), "block") +
                           " free, as " + renamed(plan.sizes->outputfile, modus, other)
                     : " would not hold them all either") +
                "\n";
    }
    return text;
}

std::string plan_text(const Plan& plan) {
    if (!plan.sizes) {
        return verdict_text(plan);
    }
    const ModeConfig config = get_config(plan.sizes->modus);
    return plan.list + ": mode " + plan.sizes->modus + ", image " + plan.sizes->outputfile + ", " +
           inspect::count_of(plan.lengths.size(), "program") + "\n" + program_table(plan, config) +
           verdict_text(plan);
}

std::string json_fit(const Fit& fit, const ModeConfig& config) {
    return "\"fits\": " + std::string(fit.fits() ? "true" : "false") +
           ", \"blocks\": " + std::to_string(fit.blocks_needed) +
           ", \"blocks_total\": " + std::to_string(blocks_in_image(config)) +
           ", \"directory_in_fill\": " + (fit.directory_in_fill ? "true" : "false") +
           ", \"blocks_over\": " + std::to_string(fit.blocks_over) + ", \"blocks_free\": " +
           (fit.fits() ? std::to_string(fit.blocks_free) : std::string("null"));
}

std::string plan_json(const Plan& plan) {
    using inspect::json_string;
    std::string out =
        "{\"list\": " + json_string(plan.list) +
        ", \"fits\": " + (plan.verdict.refusal ? "false" : "true") +
        ", \"refusal\": " + (plan.verdict.refusal ? json_string(*plan.verdict.refusal) : "null");
    if (!plan.sizes) {
        return out + ", \"image\": null, \"mode\": null, \"programs\": null, \"fit\": null}\n";
    }
    const std::string& modus = plan.sizes->modus;
    const ModeConfig config = get_config(modus);
    out += ", \"image\": " + json_string(plan.sizes->outputfile) +
           ", \"mode\": " + json_string(modus) + ",\n \"programs\": [";
    for (std::size_t k = 0; k < plan.sizes->programs.size(); ++k) {
        const ListedProgram& program = plan.sizes->programs[k];
        out += (k == 0 ? "\n  " : ",\n  ") + std::string("{\"entry\": ") + std::to_string(k + 1) +
               ", \"name\": " + json_string(program.name) +
               ", \"path\": " + json_string(program.path) +
               ", \"length\": " + std::to_string(program.length) +
               ", \"blocks\": " + std::to_string(blocks_taken(config, program.length)) + "}";
    }
    out += plan.sizes->programs.empty() ? "],\n " : "\n ],\n ";
    out += "\"fit\": {" + json_fit(plan.fit, config) + "},\n \"leave_out\": [";
    for (std::size_t k = 0; k < plan.leave_out.size(); ++k) {
        out += (k == 0 ? "" : ", ") + std::to_string(plan.leave_out[k] + 1);
    }
    const bool rest = !plan.fit.fits() && plan.leave_out.size() < plan.lengths.size();
    out +=
        "], \"rest\": " + (rest ? "{" + json_fit(plan.rest, config) + "}" : std::string("null")) +
        ",\n \"other_modes\": [";
    for (std::size_t k = 0; k < plan.other_modes.size(); ++k) {
        const auto& [other, fit] = plan.other_modes[k];
        out += (k == 0 ? "" : ", ") + std::string("{\"mode\": ") + json_string(other) + ", " +
               json_fit(fit, get_config(other)) + "}";
    }
    return out + "]}\n";
}

}  // namespace

int plan_list_file(const std::string& list, bool json, Output& out, Output& err) {
    try {
        const Plan plan = make_plan(list);
        out << (json ? plan_json(plan) : plan_text(plan));
        return plan.verdict.refusal ? 1 : 0;
    } catch (SystemError& error) {
        err << "romdir: " << error.message() << "\n";
        if (json) {
            out << "{\"list\": " << inspect::json_string(list)
                << ", \"error\": " << inspect::json_string(error.message()) << "}\n";
        }
        return 2;
    }
}

}  // namespace rompack
