#include "driver/run.h"

#include <utility>

#include "common/file_system.h"
#include "driver/program.h"
#include "driver/report.h"
#include "image/build_image.h"
#include "input/config.h"
#include "input/list_file.h"

namespace rompack {

int run(const std::vector<std::string>& args, std::ostream& out) {
    if (args.size() != 2) {
        out << usage_line(args.empty() ? "rompack" : args.front());
        return 0;
    }
    ListContents list = get_file_contents(args[1]);
    const ModeConfig config = get_config(list.modus);
    file_system::check_replaceable(list.outputfile);
    const BuiltImage image = build_image(list.modus, std::move(list.contents));

    // The image goes to disk beside the output path and takes its place only
    // once it is whole and the report is out: a run that fails at any point
    // leaves the output path as it was.
    file_system::PendingFile output(list.outputfile, image.pieces.views());
    out << success_report(list.outputfile, image.placed.size(), image.free_blocks, config);
    flush_standard_output(out);
    output.put_in_place();
    return 0;
}

}  // namespace rompack
