#include "update/update.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "common/path.h"
#include "common/printable.h"
#include "files/file_system.h"
#include "image/build_image.h"
#include "image/fit.h"
#include "input/config.h"
#include "input/list_file.h"
#include "input/name_rules.h"
#include "input/output_name.h"
#include "inspect/entry_names.h"
#include "inspect/operand.h"
#include "inspect/rebuild.h"
#include "inspect/report_text.h"

namespace rompack {

namespace {

// One program of the list as the edits have left it so far.
struct Program {
    int entry = 0;               // its entry's number in the image, 0 for a file put after them
    std::string name;            // the name the directory holds
    std::optional<Bytes> bytes;  // none for a file too large to be read: it cannot fit
    std::uint64_t length = 0;
    std::string path;  // the program file put, "" for one of the image's
    std::optional<file_system::FileIdentity> identity;  // the program file's
};

// What the run works on: where the image goes, its mode and its programs.
struct Work {
    std::string image;  // the image's path, normalized, or "-"
    std::string outputfile;
    std::string modus;
    std::vector<Program> programs;  // in the list's order
};

[[noreturn]] void refuse(const Work& work, const std::string& why) {
    throw InputError(work.image + ": " + why);
}

// The image's report as romdir says it: its first line and every problem
// (romdir's option to show more than the first 20 is none of rompack's).
std::string as_romdir_says(const std::string& path, const inspect::ImageReport& report) {
    std::string text = path + ": " + inspect::header_line(report) + "\n" +
                       inspect::problem_text(path, report, true);
    text.pop_back();  // the last line's newline, which the message's end gives
    return text;
}

// Takes the image's programs in the list's order that rebuilds it, and its
// mode where no output name gave one; or refuses an image that cannot be
// changed: problems, a read-back to be changed in place, one that rompack
// cannot write again.
void take_image(Work& work, bool in_place) {
    Expected<inspect::Inspected> read = inspect::inspect_file(work.image, {});
    if (!read) {
        // A file of records that breaks its format, as a list that is no
        // UTF-8: it cannot be read.
        throw SystemError("cannot read image " + work.image + ": " + read.failure().message);
    }
    const inspect::ImageReport& report = read->inspection.report;
    if (!inspect::holds_sound_image(report)) {
        throw InputError(as_romdir_says(work.image, report));
    }
    if (in_place && (report.read_back || report.source)) {
        throw InputError(work.image + ": " + inspect::header_line(report) + "\n" + work.image +
                         ": holds more than the image, and is not changed in place: name the "
                         "new image with --output");
    }
    if (work.modus.empty()) {
        work.modus = report.modus;
    }
    if (report.programs.empty()) {
        return;  // an image of no program, which no list gives: the files put make the list
    }
    const std::span<const std::uint8_t> image = inspect::image_part(report, read->bytes);
    Expected<inspect::ProgramsInOrder> order = inspect::programs_in_list_order(report, image);
    if (!order) {
        refuse(work, order.failure().message +
                         ", and rompack changes only an image that it "
                         "can write again");
    }
    for (const std::size_t k : order->order) {
        const inspect::ProgramEntry& entry = report.programs[k];
        const auto start = image.begin() + static_cast<std::ptrdiff_t>(entry.offset);
        const std::uint64_t length = order->lengths[k];
        work.programs.push_back({entry.index, entry.name,
                                 Bytes(start, start + static_cast<std::ptrdiff_t>(length)), length,
                                 "", std::nullopt});
    }
}

// The programs as romdir names them, in the order of its listing: the
// image's by their entries' numbers, then, but for a number, the files put,
// which no #N names; with each one's place in the list.
struct Named {
    std::vector<inspect::ProgramEntry> entries;
    std::vector<std::size_t> places;
};

Named as_listed(const std::vector<Program>& programs, bool numbered_only) {
    std::vector<std::size_t> places;
    for (std::size_t k = 0; k < programs.size(); ++k) {
        if (!numbered_only || programs[k].entry != 0) {
            places.push_back(k);
        }
    }
    std::stable_sort(places.begin(), places.end(), [&](std::size_t a, std::size_t b) {
        const auto key = [&](std::size_t k) {
            return programs[k].entry == 0 ? std::numeric_limits<int>::max() : programs[k].entry;
        };
        return key(a) < key(b);
    });
    Named named;
    for (const std::size_t k : places) {
        inspect::ProgramEntry entry;
        entry.index = programs[k].entry;
        entry.name = programs[k].name;
        named.entries.push_back(std::move(entry));
    }
    named.places = std::move(places);
    return named;
}

// The place in the list of the one program that `name` (a name or #N)
// names, or the refusal, as romdir says it, of a name that names none or two.
std::size_t program_named(const Work& work, const std::string& name, std::string_view verb) {
    const Named named = as_listed(work.programs, inspect::entry_number(name).has_value());
    std::vector<std::string> said;
    const std::optional<std::size_t> found =
        inspect::one_entry_named(named.entries, name, false, verb, said, false);
    if (!found) {
        refuse(work, said.back());
    }
    return named.places[*found];
}

// The places of the programs named `name` exactly.
std::vector<std::size_t> places_named(const Work& work, const std::string& name) {
    std::vector<std::size_t> places;
    for (std::size_t k = 0; k < work.programs.size(); ++k) {
        if (work.programs[k].name == name) {
            places.push_back(k);
        }
    }
    return places;
}

void put(Work& work, const std::string& file) {
    const std::string path = path::normalize(file);
    ListEntry entry = read_entry(path, get_config(work.modus).final_file_size);
    Program program{0,    entry.name,         std::move(entry.file.bytes), entry.file.size,
                    path, entry.file.identity};
    const std::vector<std::size_t> places = places_named(work, program.name);
    if (places.size() > 1) {
        static_cast<void>(program_named(work, program.name, "delete"));  // says which
    }
    if (places.empty()) {
        work.programs.push_back(std::move(program));
        return;
    }
    Program& old = work.programs[places.front()];
    program.entry = old.entry;  // the same entry, with new bytes
    old = std::move(program);
}

void rename(Work& work, const std::string& entry, const std::string& new_name) {
    const std::size_t place = program_named(work, entry, "rename");
    if (path::final_component(path::normalize(new_name)) != new_name) {
        refuse(work, "cannot rename " + printable(entry) + " to " + printable(new_name) +
                         ": a program's name is a file's name, without a folder");
    }
    static_cast<void>(resolve_name(new_name));  // rompack's rules, in its words
    for (const std::size_t other : places_named(work, new_name)) {
        if (other != place) {
            refuse(work, "cannot rename " + printable(entry) + " to " + printable(new_name) +
                             ": another entry has that name; delete it first");
        }
    }
    work.programs[place].name = new_name;
}

void apply(Work& work, const Edit& edit) {
    switch (edit.kind) {
        case Edit::Kind::put:
            put(work, edit.operand);
            return;
        case Edit::Kind::remove:
            work.programs.erase(work.programs.begin() + static_cast<std::ptrdiff_t>(program_named(
                                                            work, edit.operand, "delete")));
            return;
        case Edit::Kind::rename:
            rename(work, edit.operand, edit.new_name);
            return;
    }
}

// "; leave out 1 program and the rest fit, with 3 blocks free: #2 BIG.BAS (62
// blocks)": the fewest programs to leave out, as romdir --plan finds them, an
// image's by its number and a file put by its path; "" where none would do.
std::string what_to_leave_out(const Work& work) {
    const ModeConfig config = get_config(work.modus);
    std::vector<std::uint64_t> lengths;
    for (const Program& program : work.programs) {
        lengths.push_back(program.length);
    }
    const std::vector<std::size_t> left_out = fewest_to_leave_out(config, lengths);
    if (left_out.empty() || left_out.size() == lengths.size()) {
        return "";
    }
    const Fit rest = fit_of(config, lengths_without(lengths, left_out));
    std::string names;
    for (const std::size_t k : left_out) {
        const Program& program = work.programs[k];
        names += (names.empty() ? "" : ", ") +
                 (program.entry != 0
                      ? "#" + std::to_string(program.entry) + " " + printable(program.name)
                      : printable(program.path)) +
                 " (" + count_of(blocks_taken(config, program.length), "block") + ")";
    }
    return "; leave out " + count_of(left_out.size(), "program") + " and the rest fit, with " +
           count_of(static_cast<std::uint64_t>(rest.blocks_free), "block") + " free: " + names;
}

// The image of the programs as edited, or rompack's refusal of them.
BuiltImage build(Work& work) {
    const ModeConfig config = get_config(work.modus);
    if (work.programs.empty()) {
        refuse(work, "no program would be left, and an image holds one at least");
    }
    if (work.programs.size() > config.max_number_of_files) {
        throw InputError(std::to_string(work.programs.size()) + " entries are more than the " +
                         std::to_string(config.max_number_of_files) + " allowed");
    }
    std::vector<FileContent> contents;
    std::vector<std::uint64_t> unread;
    for (Program& program : work.programs) {
        if (program.bytes) {
            contents.push_back({program.name, std::move(*program.bytes), unplaced_sector});
        } else {
            unread.push_back(program.length);
        }
    }
    Expected<BuiltImage> image = build_image(work.modus, std::move(contents), unread);
    if (!image) {
        throw InputError(image.failure().message + what_to_leave_out(work));
    }
    return std::move(*image);
}

// Why standard output must not be written in this run: it is the image read,
// a program file put, or the image that the new one replaces.
Outcome standard_output_refusal(const Work& work, const file_system::FileAt& output) {
    if (!output || !*output) {
        return {};
    }
    const auto is = [&](const std::string& path) {
        const file_system::FileAt at = file_system::file_at(path);
        return at && *at && **at == **output;
    };
    if (is(work.outputfile)) {
        return Failure{"standard output is " + work.outputfile + ", the image this run writes"};
    }
    if (work.image != "-" && is(work.image)) {
        return Failure{"standard output is " + work.image + ", one of this run's inputs"};
    }
    for (const Program& program : work.programs) {
        if (program.identity && *program.identity == **output) {
            return Failure{"standard output is " + program.path + ", one of this run's inputs"};
        }
    }
    return {};
}

}  // namespace

Packed update_image(const UpdateRequest& request) {
    const file_system::FileAt standard_output = file_system::standard_output_file();
    Work work;
    work.image = request.image == "-" ? request.image : path::normalize(request.image);
    if (request.output) {
        ModusAndOutputfile output = get_modus_and_updated_outputfile(*request.output);
        work.modus = std::move(output.modus);
        work.outputfile = std::move(output.outputfile);
    }
    take_image(work, !request.output);
    if (!request.output) {
        work.outputfile = work.image;
    }
    for (const Edit& edit : request.edits) {
        apply(work, edit);
    }
    standard_output_refusal(work, standard_output).or_throw();
    file_system::why_not_replaceable(work.outputfile).or_throw();
    const BuiltImage image = build(work);

    file_system::PendingFile output(work.outputfile, image.pieces.views());
    output.put_in_place();
    return {std::move(work.outputfile), std::move(work.modus), image.placed.size(),
            image.free_blocks};
}

}  // namespace rompack
