/*
 * Finds the bytes of one program in an image and writes them out raw. print_program reads the list
 * and the image, picks the program by name and lets judge decide; write_printed then gives the
 * messages and writes the bytes. Between them goes a Printed, whose span counts from the start of
 * the image bytes it carries, so the two belong together. A Printed without a span has nothing to
 * write.
 */
#include "listing/print.h"

#include "common/printable.h"
#include "inspect/entry_names.h"
#include "inspect/operand.h"
#include "listing/compare_list.h"
#include "platform/process.h"

namespace rompack::inspect {

namespace {

// Judges the chosen program of `inspection`: what --extract would refuse,
// --print refuses; what makes the bytes doubtful is said, and they are
// written only with force, as --extract replaces nothing without it.
void judge(const Inspection& inspection, std::size_t chosen, const PrintRequest& request,
           Printed& printed) {
    const auto said = [&](const std::string& message) {
        printed.said.push_back(request.image + ": " + message);
    };
    const ProgramDoubts doubts = doubts_about(inspection, chosen);
    if (doubts.failure) {
        said(doubts.failure->message);
    }
    for (const std::string& problem : doubts.problems) {
        said(problem);
    }
    const bool doubtful = doubts.failure || !doubts.problems.empty();
    // Set before the return below, so doubtful bytes keep status 1 even when force lets them
    // through. Force overrides problems but not a failure.
    printed.status = doubtful ? 1 : 0;
    if (doubts.failure || (doubtful && !request.force)) {
        return;
    }
    // The plan's offsets are the image's, where a read-back holds it.
    const ProgramFile& file = inspection.plan->programs[chosen];
    const std::uint64_t image_start =
        inspection.report.read_back ? inspection.report.read_back->offset : 0;
    // The end is exclusive: a read-back at 512 with a file at 100 of length 50 gives 612 to 662.
    printed.program = ByteSpan{image_start + file.offset, image_start + file.offset + file.length};
}

}  // namespace

Printed print_program(const PrintRequest& request, Output& err) {
    Printed printed;
    const CompareList list = read_compare_list(request.compare, true, err);
    if (list.failure) {
        // Only a failure of status 1 gets its line here; the status is handed on whatever it is.
        if (list.status == 1) {
            printed.said.push_back(list_says(*request.compare, list.failure->message));
        }
        printed.status = list.status;
        return printed;
    }
    // Comes before the image is read, so a clash between standard output and an input raises its
    // error before any work on the image.
    guard_inputs({request.image}, list);
    InspectRequest inspect;
    // Points into `list`, which must therefore outlive the inspection.
    inspect.expected = list.image ? &*list.image : nullptr;
    inspect.list = request.compare.value_or("");
    inspect.folder = "";  // only to plan each program's bytes
    Expected<Inspected> inspected = inspect_file(request.image, inspect);
    if (!inspected) {
        printed.said.push_back(request.image + ": " + inspected.failure().message);
        printed.status = 2;
        return printed;
    }
    const Inspection& inspection = inspected->inspection;
    // Holds for each way out where no program is chosen; judge replaces it once there is one.
    printed.status = 1;
    if (inspection.report.kind != FileKind::image) {
        printed.said.push_back(request.image + ": " + inspection.report.problems.front());
        return printed;
    }
    std::vector<std::string> said;
    const std::optional<std::size_t> chosen = one_entry_named(
        inspection.report.programs, request.name, request.ignore_case, "print", said);
    for (const std::string& line : said) {
        printed.said.push_back(request.image + ": " + line);
    }
    if (chosen) {
        judge(inspection, *chosen, request, printed);
    }
    // Moved last, after judge has used the inspection. The span holds offsets, not pointers, so it
    // stays valid.
    printed.image = std::move(inspected->bytes);
    return printed;
}

int write_printed(const Printed& printed, bool force, Output& out, Output& err) {
    for (const std::string& line : printed.said) {
        err << "romdir: " << line << "\n";
    }
    if (!printed.program) {
        // Having no bytes to write is never a success, so a status of 0 becomes 1.
        return printed.status == 0 ? 1 : printed.status;
    }
    // Checked after the messages are written, so they appear even when the bytes are refused.
    if (!force && process::standard_output_is_terminal()) {
        err << "romdir: standard output is a terminal; a program's bytes are written there only "
               "with --force\n";
        return 2;
    }
    const ByteSpan& bytes = *printed.program;
    out.write({reinterpret_cast<const char*>(printed.image.data() + bytes.from),
               static_cast<std::size_t>(bytes.to - bytes.from)});
    return printed.status;
}

}  // namespace rompack::inspect
