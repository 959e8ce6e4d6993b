#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "common/input_error.h"
#include "common/process.h"
#include "common/system_error.h"
#include "driver/run.h"

// Input errors go to standard output like the report, as users' scripts read
// them there; failures of the system go to standard error with status 2.
int main(int argc, char** argv) {
    int status;
    try {
        rompack::process::prepare_output();
        const std::vector<std::string> args = rompack::process::arguments(argc, argv);
        status = rompack::run(args, std::cout);
    } catch (const rompack::InputError& error) {
        std::cout << error.message() << '\n';
        status = 1;
    } catch (const rompack::SystemError& error) {
        std::cerr << "rompack: " << error.message() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << "rompack: out of memory\n";
        return 2;
    }
    // A report that never reached its reader is no success: a full disk
    // behind a redirection shows only here.
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        const int reason = errno != 0 ? errno : EIO;
        std::cerr << "rompack: cannot write to standard output: "
                  << std::generic_category().message(reason) << '\n';
        return 2;
    }
    return status;
}
