#include "driver/run.h"

#include <utility>

#include "common/file_system.h"
#include "driver/program.h"
#include "driver/report.h"
#include "image/build_image.h"
#include "input/config.h"
#include "input/list_file.h"

namespace rompack {

namespace {

constexpr const char* help =
    "Packs the program files that a list file names into one ROM image of mode\n"
    "M048 (262144 bytes, up to 32 programs) or M049 (524288 bytes, up to 64).\n"
    "\n"
    "The list file is UTF-8 text; blank lines and trailing white space are ignored.\n"
    "  line 1: the image's path, from the working folder; its name begins with the\n"
    "          mode, M048 or M049, and ends in .ROM (added where it is missing);\n"
    "  then:   one program file's path a line, from the list file's folder, no two\n"
    "          alike; each name at most 8 characters, a dot and 3 more, ASCII.\n"
    "\n"
    "  -h, --help      print this help\n"
    "  -V, --version   print the version\n"
    "A list file with such a name is reached as ./--help.\n"
    "\n"
    "Exit status: 0 when the image was written (or this help, the version or the\n"
    "usage line printed), 1 when the input is wrong (the message on standard\n"
    "output), 2 when the system failed (on standard error).\n"
    "A run that fails leaves the output path as it was.\n"
    "\n"
    "The manual: man rompack; it lists every message.\n";

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out) {
    const std::string command = args.empty() ? "rompack" : args.front();
    if (args.size() != 2) {
        out << usage_line(command);
        return 0;
    }
    if (args[1] == "--help" || args[1] == "-h") {
        out << usage_line(command) << "\n" << help;
        return 0;
    }
    if (args[1] == "--version" || args[1] == "-V") {
        out << "rompack " << ROMPACK_VERSION << "\n";
        return 0;
    }
    ListContents list = get_file_contents(args[1]);
    const ModeConfig config = get_config(list.modus);
    file_system::check_replaceable(list.outputfile);
    const BuiltImage image = build_image(list.modus, std::move(list.contents), list.unread_lengths);

    // The image goes to disk beside the output path and takes its place only
    // once it is whole: a run that fails before the rename leaves the output
    // path as it was. The report says it is there only once the rename is on
    // the disk too.
    file_system::PendingFile output(list.outputfile, image.pieces.views());
    output.put_in_place();
    out << success_report(list.outputfile, image.placed.size(), image.free_blocks, config);
    flush_standard_output(out);
    return 0;
}

}  // namespace rompack
