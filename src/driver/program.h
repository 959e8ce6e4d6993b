#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/error.h"
#include "common/output.h"

namespace rompack {

// A program's run: its command line (its own name first), the outputs for
// its standard output and standard error; gives the exit status.
using Program = std::function<int(const std::vector<std::string>& args, Output& out, Output& err)>;

// The program's standard output, written with
// file_system::write_to_standard_output a buffer at a time, which keeps the
// failure of the first write that failed: the system's reason is long gone
// by the time the last flush reports it, and nothing more is written then.
class StandardOutput : public Output {
  public:
    StandardOutput();
    ~StandardOutput() override;

    void write(std::string_view text) override;
    [[nodiscard]] Outcome flush() override;
    void discard() override;

  private:
    // Writes what the buffer holds, unless a write failed before.
    void drain();

    std::string buffer_;
    Outcome failure_;
};

// The program's standard error, unbuffered, as a terminal shows it between
// the lines of standard output. What cannot be written there is lost, as
// there is nowhere left to say so; flush() gives the failure of the first
// write that failed, so that the run's exit status says it.
class StandardError : public Output {
  public:
    void write(std::string_view text) override;
    [[nodiscard]] Outcome flush() override;

  private:
    Outcome failure_;
};

// Runs one of our programs as its main() does: prepares standard output,
// reads the command line and runs it on a StandardOutput and a
// StandardError as run_on_streams does.
int run_program(std::string_view program, int argc, char** argv, const Program& run);

// Calls `run` with what `arguments` gives, then ends as all our programs end.
// An InputError prints its message on `out` and gives status 1, as users'
// scripts read the messages there with the report; a SystemError prints
// "<program>: <message>" on `err` and gives 2, as does memory running out, or
// an `out` that cannot be written (a full disk behind a redirection shows
// only at the last flush). Any other exception, a fault of the program's own,
// prints "<program>: internal error: <what>" on `err` and gives 2. Gives
// `run`'s status otherwise, but 2 when `err` could not be written, as GNU
// tools do. This is the one place that catches.
int run_on_streams(std::string_view program,
                   const std::function<std::vector<std::string>()>& arguments, const Program& run,
                   Output& out, Output& err);

// Flushes `out`, the program's standard output. Raises SystemError "cannot
// write to standard output: <reason>" when it cannot be written, or could not
// earlier.
void flush_standard_output(Output& out);

}  // namespace rompack
