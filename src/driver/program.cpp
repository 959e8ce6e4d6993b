#include "driver/program.h"

#include <cerrno>
#include <exception>
#include <iostream>
#include <new>

#include "common/input_error.h"
#include "common/process.h"
#include "common/system_error.h"

namespace rompack {

void flush_standard_output(std::ostream& out) {
    errno = 0;
    out.flush();
    if (!out) {
        throw SystemError("cannot write to standard output", errno != 0 ? errno : EIO);
    }
}

int run_program(std::string_view program, int argc, char** argv, const Program& run) {
    process::prepare_output();
    return run_on_streams(
        program, [&] { return process::arguments(argc, argv); }, run, std::cout, std::cerr);
}

int run_on_streams(std::string_view program,
                   const std::function<std::vector<std::string>()>& arguments, const Program& run,
                   std::ostream& out, std::ostream& err) {
    try {
        int status;
        try {
            status = run(arguments(), out, err);
        } catch (const InputError& error) {
            out << error.message() << '\n';
            status = 1;
        }
        flush_standard_output(out);
        return status;
    } catch (const SystemError& error) {
        out.flush();
        err << program << ": " << error.message() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        err << program << ": out of memory\n";
        return 2;
    } catch (const std::exception& error) {
        // A fault of ours, never of the input: said, so that it can be reported.
        out.flush();
        err << program << ": internal error: " << error.what() << '\n';
        return 2;
    } catch (...) {
        out.flush();
        err << program << ": internal error: an exception of unknown type\n";
        return 2;
    }
}

}  // namespace rompack
