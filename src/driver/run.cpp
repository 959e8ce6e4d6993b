/*
 * Tells the forms of the command line apart in order, --update before the count of words, because
 * that form may have more than one argument.
 */
#include "driver/run.h"

#include <utility>

#include "common/error.h"
#include "driver/help.h"
#include "driver/program.h"
#include "driver/rompack_options.h"
#include "pack/pack.h"
#include "pack/pack_text.h"
#include "update/update.h"

namespace rompack {

int run_rompack(const std::vector<std::string>& args, Output& out, Output& err) {
    const std::string command = args.empty() ? "rompack" : args.front();
    // Also ensures that args[1] exists, which parse_update_args reads unchecked.
    if (asks_for_update(args)) {
        const Expected<UpdateRequest> request = parse_update_args(args);
        if (!request) {
            err << "rompack: " << request.failure().message << "\n" << update_usage();
            return 2;
        }
        out << success_report(update_image(*request));
        flush_standard_output(out);
        return 0;
    }
    // The program's name counts, so "rompack a b" has size 3 and stops here.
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
    // Even a word like "--put" alone arrives here as a path. If pack raises, nothing has been
    // printed.
    out << success_report(pack(args[1]));
    flush_standard_output(out);
    return 0;
}

}  // namespace rompack
