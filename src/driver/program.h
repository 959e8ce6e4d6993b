#pragma once

#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"

namespace rompack {

// A program's run: its command line (its own name first), the streams for
// its standard output and standard error; gives the exit status.
using Program =
    std::function<int(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)>;

// The program's standard output as a stream buffer, written with
// file_system::write_to_standard_output, that keeps the failure of the first
// write that failed: the stream only learns that one did, and the system's
// reason is long gone by the time the last flush reports it.
class StandardOutput : public std::streambuf {
  public:
    StandardOutput();
    StandardOutput(const StandardOutput&) = delete;
    StandardOutput& operator=(const StandardOutput&) = delete;
    ~StandardOutput() override;

    // The failure of the first write that failed, if one did.
    const Outcome& failure() const { return failure_; }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize count) override;
    int sync() override;

  private:
    // Writes what the buffer holds; false once any write failed.
    bool drain();

    std::vector<char> buffer_;
    Outcome failure_;
};

// Runs one of our programs as its main() does: prepares standard output,
// reads the command line and runs it on std::cout and std::cerr as
// run_on_streams does.
int run_program(std::string_view program, int argc, char** argv, const Program& run);

// Calls `run` with what `arguments` gives, then ends as all our programs end.
// An InputError prints its message on `out` and gives status 1, as users'
// scripts read the messages there with the report; a SystemError prints
// "<program>: <message>" on `err` and gives 2, as does memory running out, or
// an `out` that cannot be written (a full disk behind a redirection shows
// only at the last flush). Any other exception, a fault of the program's own,
// prints "<program>: internal error: <what>" on `err` and gives 2. Gives
// `run`'s status otherwise. This is the one place that catches.
int run_on_streams(std::string_view program,
                   const std::function<std::vector<std::string>()>& arguments, const Program& run,
                   std::ostream& out, std::ostream& err);

// Flushes `out`, the program's standard output. Raises SystemError "cannot
// write to standard output: <reason>" when it cannot be written, or could not
// earlier (the reason a StandardOutput kept, where `out` writes to one).
void flush_standard_output(std::ostream& out);

}  // namespace rompack
