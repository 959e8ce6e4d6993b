#include "driver/run.h"

#include <utility>

#include "common/error.h"
#include "driver/help.h"
#include "driver/program.h"
#include "driver/report.h"
#include "files/file_system.h"
#include "image/build_image.h"
#include "input/config.h"
#include "input/list_file.h"

namespace rompack {

Packed pack(const std::string& list_file) {
    ListContents list = get_file_contents(list_file);
    const ModeConfig config = get_config(list.modus);
    file_system::why_not_replaceable(list.outputfile).or_throw();
    const BuiltImage image = build_image(list.modus, std::move(list.contents), list.unread_lengths)
                                 .value_or_throw<InputError>();

    // The image goes to disk beside the output path and takes its place only
    // once it is whole: a run that fails before the rename leaves the output
    // path as it was. The report says it is there only once the rename is on
    // the disk too.
    file_system::PendingFile output(list.outputfile, image.pieces.views());
    output.put_in_place();
    std::string report =
        success_report(list.outputfile, image.placed.size(), image.free_blocks, config);
    return {std::move(list.outputfile), std::move(report)};
}

int run_rompack(const std::vector<std::string>& args, Output& out, Output&) {
    const std::string command = args.empty() ? "rompack" : args.front();
    if (args.size() != 2) {
        out << usage_line(command);
        return 0;
    }
    if (args[1] == "--help" || args[1] == "-h") {
        out << usage_line(command) << "\n" << rompack_help();
        return 0;
    }
    if (args[1] == "--version" || args[1] == "-V") {
        out << "rompack " << ROMPACK_VERSION << "\n";
        return 0;
    }
    out << pack(args[1]).report;
    flush_standard_output(out);
    return 0;
}

}  // namespace rompack
