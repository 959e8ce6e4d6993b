/*
 * Judges a list by a trial run: its programs are read and the image is built in memory as for a
 * real pack, then dropped but for its count of free blocks. The list is then read again for its
 * sizes, so one that the trial refuses can still be measured. Input errors become part of the
 * result; other exceptions pass to the caller.
 */
#include "plan/plan.h"

#include "common/error.h"
#include "image/build_image.h"
#include "input/config.h"

namespace rompack {

namespace {

// Raises SystemError as rompack would fail.
Verdict rompacks_verdict(const std::string& list) {
    try {
        ListContents contents = get_file_contents(list);
        Expected<BuiltImage> image =
            build_image(contents.modus, std::move(contents.contents), contents.unread_lengths);
        // build_image hands its refusal back as a value, while reading the list throws: both must
        // end up as the verdict's message.
        if (!image) {
            return {std::move(image.failure().message)};
        }
        return {std::nullopt, image->free_blocks};
    } catch (InputError& error) {
        return {error.release_message()};
    }
}

}  // namespace

Plan make_plan(const std::string& list) {
    Plan plan{list, rompacks_verdict(list), {}, {}, {}, {}, {}, {}, {}};
    try {
        plan.sizes = get_file_sizes(list);
    } catch (InputError& error) {
        // The verdict says why, but where the plan stops before rompack does.
        if (error.message() != plan.verdict.refusal) {
            plan.unplanned = error.release_message();
        }
        return plan;
    }
    // Same order as sizes->programs, so an index in leave_out names the same program in both.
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

}  // namespace rompack
