#include "driver/run.h"

#include <utility>

#include "common/error.h"
#include "driver/help.h"
#include "driver/program.h"
#include "pack/pack.h"
#include "pack/pack_text.h"

namespace rompack {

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
    out << success_report(pack(args[1]));
    flush_standard_output(out);
    return 0;
}

}  // namespace rompack
