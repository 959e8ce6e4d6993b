#include <cerrno>
#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "common/input_error.h"
#include "common/process.h"
#include "common/system_error.h"
#include "driver/romdir_run.h"

// As with rompack: the messages of a wrong --compare list go to standard
// output with status 1, failures of the system to standard error with 2.
int main(int argc, char** argv) {
    int status;
    try {
        rompack::process::prepare_output();
        const std::vector<std::string> args = rompack::process::arguments(argc, argv);
        status = rompack::run_romdir(args, std::cout, std::cerr);
    } catch (const rompack::InputError& error) {
        std::cout << error.message() << '\n';
        status = 1;
    } catch (const rompack::SystemError& error) {
        std::cout.flush();
        std::cerr << "romdir: " << error.message() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << "romdir: out of memory\n";
        return 2;
    }
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        const int reason = errno != 0 ? errno : EIO;
        std::cerr << "romdir: cannot write to standard output: "
                  << std::generic_category().message(reason) << '\n';
        return 2;
    }
    return status;
}
