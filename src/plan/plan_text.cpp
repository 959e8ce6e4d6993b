/*
 * Lays the plan out as a heading, a table padded by hand and sentences that start with the list's
 * name. The table needs the sizes, so an unsized plan gets the sentences alone. They stop early
 * when rompack accepts the list; after a refusal of a sized list they go on to how far over it is,
 * what to drop and how the other modes do.
 */
#include "plan/plan_text.h"

#include <algorithm>

#include "common/printable.h"
#include "input/config.h"

namespace rompack {

namespace {

// A column of `width` characters, the text at its right.
std::string right(const std::string& text, std::size_t width) {
    // Compared before subtracting because sizes are unsigned: a text of 10 in a width of 8 would
    // wrap to a huge count of spaces.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string left(std::string text, std::size_t width) {
    // The larger of the two sizes, so a long text is kept whole instead of cut.
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

std::string program_table(const Plan& plan, const ModeConfig& config) {
    // At least 12 wide, and measured on the printable form, since that is what the rows show.
    std::size_t name_width = 12;
    for (const ListedProgram& program : plan.sizes->programs) {
        name_width = std::max(name_width, printable(program.name).size());
    }
    std::string text = "      #  " + left("program", name_width) + "     length  blocks\n";
    for (std::size_t k = 0; k < plan.sizes->programs.size(); ++k) {
        const ListedProgram& program = plan.sizes->programs[k];
        text += right(std::to_string(k + 1), 7) + "  " + left(printable(program.name), name_width) +
                right(std::to_string(program.length), 11) +
                right(std::to_string(blocks_taken(config, program.length)), 8) + "\n";
    }
    // 9 is the number column's 7 and the 2 spaces after it; name_width + 11 then spans the name
    // and length columns, so the counts line up under "blocks".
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
    // With no separator find_last_of gives npos, and adding 1 wraps to 0: the whole text is the
    // name. For "out/M048.rom" it is 4, so "out/" is kept, the 4 characters of `from` are replaced
    // and ".rom" follows. The name must be at least as long as `from`, or substr throws.
    const std::size_t name = outputfile.find_last_of("/\\") + 1;
    return outputfile.substr(0, name) + to + outputfile.substr(name + from.size());
}

// "1 block more than the 64 of M048", and why when only the directory is left out.
std::string over_line(const Fit& fit, const ModeConfig& config, const std::string& modus) {
    const std::uint64_t total = blocks_in_image(config);
    std::string text = count_of(fit.blocks_over, "block") + " more than the " +
                       std::to_string(total) + " of " + modus;
    // The programs alone fill the image exactly, say 64 of 64, so only the directory is without
    // room.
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
                 printable(program.name) + " (" +
                 count_of(blocks_taken(config, program.length), "block") + ")";
    }
    // With 13 to leave out, ten are named and " and 3 more" follows.
    if (plan.leave_out.size() > named) {
        names +=
            " and " + std::to_string(plan.leave_out.size() - named) + " more, which --json lists";
    }
    return "leave out " + count_of(plan.leave_out.size(), "program") + " and the rest fit, with " +
           count_of(static_cast<std::uint64_t>(plan.rest.blocks_free), "block") + " free: " + names;
}

std::string verdict_text(const Plan& plan) {
    const std::string said = plan.list + ": ";
    if (!plan.verdict.refusal) {
        return said + "fits: rompack writes " + plan.sizes->outputfile + " with " +
               count_of(static_cast<std::uint64_t>(plan.verdict.blocks_free), "block") + " free\n";
    }
    std::string text = said + "rompack refuses it: " + *plan.verdict.refusal + "\n";
    // Without sizes there is no mode or fit to speak of; a reason is added only where it differs
    // from the refusal.
    if (!plan.sizes) {
        return text + (plan.unplanned ? said + "not planned: " + *plan.unplanned + "\n" : "");
    }
    const std::string& modus = plan.sizes->modus;
    const ModeConfig config = get_config(modus);
    // Too many entries and too many blocks are tested apart, so a list may get both lines.
    if (plan.fit.too_many) {
        text += said + count_of(plan.lengths.size(), "program") + ", " +
                std::to_string(plan.lengths.size() - config.max_number_of_files) +
                " more than the " + std::to_string(config.max_number_of_files) + " entries of " +
                modus + "\n";
    }
    if (plan.fit.blocks_over > 0) {
        text += said + over_line(plan.fit, config, modus) + "\n";
    }
    // Tested before the next branch, whose line would otherwise say that an empty rest fits.
    if (!plan.fit.fits() && plan.leave_out.size() == plan.lengths.size()) {
        // A list of none is no list.
        text += said + "not one of its programs fits an image of " + modus + " alone\n";
    } else if (!plan.fit.fits()) {
        text += said + leave_out_line(plan, config) + "\n";
    }
    // Printed after any refusal of a sized list, even one that has nothing to do with the fit.
    for (const auto& [other, fit] : plan.other_modes) {
        text += said + other +
                (fit.fits() ? " holds them all, with " +
                                  count_of(static_cast<std::uint64_t>(fit.blocks_free), "block") +
                                  " free, as " + renamed(plan.sizes->outputfile, modus, other)
                            : " would not hold them all either") +
                "\n";
    }
    return text;
}

}  // namespace

std::string plan_text(const Plan& plan) {
    if (!plan.sizes) {
        return verdict_text(plan);
    }
    const ModeConfig config = get_config(plan.sizes->modus);
    return plan.list + ": mode " + plan.sizes->modus + ", image " + plan.sizes->outputfile + ", " +
           count_of(plan.lengths.size(), "program") + "\n" + program_table(plan, config) +
           verdict_text(plan);
}

}  // namespace rompack
