#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rompack {

// Runs one of our programs as its main() does: prepares standard output,
// reads the command line and calls `run` with it, then ends as all our
// programs end. An InputError prints its message on standard output and gives
// status 1, as users' scripts read the messages there with the report; a
// SystemError prints "<program>: <message>" on standard error and gives 2, as
// does memory running out, or a standard output that cannot be written (a
// full disk behind a redirection shows only at the last flush). Any other
// exception, a fault of the program's own, prints "<program>: internal error:
// <what>" on standard error and gives 2. Gives `run`'s status otherwise. This
// is the one place that catches.
int run_program(std::string_view program, int argc, char** argv,
                const std::function<int(const std::vector<std::string>&)>& run);

// Flushes `out`, the program's standard output. Raises SystemError "cannot
// write to standard output: <reason>" when it cannot be written.
void flush_standard_output(std::ostream& out);

}  // namespace rompack
