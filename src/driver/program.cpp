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

int run_program(std::string_view program, int argc, char** argv,
                const std::function<int(const std::vector<std::string>&)>& run) {
    try {
        process::prepare_output();
        int status;
        try {
            status = run(process::arguments(argc, argv));
        } catch (const InputError& error) {
            std::cout << error.message() << '\n';
            status = 1;
        }
        flush_standard_output(std::cout);
        return status;
    } catch (const SystemError& error) {
        std::cout.flush();
        std::cerr << program << ": " << error.message() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << program << ": out of memory\n";
        return 2;
    } catch (const std::exception& error) {
        // A fault of ours, never of the input: said, so that it can be reported.
        std::cout.flush();
        std::cerr << program << ": internal error: " << error.what() << '\n';
        return 2;
    } catch (...) {
        std::cout.flush();
        std::cerr << program << ": internal error: an exception of unknown type\n";
        return 2;
    }
}

}  // namespace rompack
