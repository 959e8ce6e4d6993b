#include "driver/run.h"

#include <utility>

#include "driver/report.h"
#include "image/directory.h"
#include "image/file_area.h"
#include "image/placement.h"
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
    move_smallest_file_to_back(list.modus, list.contents);
    list.contents = write_files_with_padding(list.modus, std::move(list.contents), list.outputfile);
    const std::int64_t free = write_directory(list.modus, list.contents, list.outputfile);
    out << success_report(list.outputfile, list.contents.size(), free, config);
    return 0;
}

}  // namespace rompack
