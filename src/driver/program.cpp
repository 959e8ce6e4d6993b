#include "driver/program.h"

#include <cerrno>
#include <iostream>
#include <new>
#include <system_error>

#include "common/input_error.h"
#include "common/process.h"
#include "common/system_error.h"

namespace rompack {

int run_program(std::string_view program, int argc, char** argv,
                const std::function<int(const std::vector<std::string>&)>& run) {
    int status;
    try {
        process::prepare_output();
        status = run(process::arguments(argc, argv));
    } catch (const InputError& error) {
        std::cout << error.message() << '\n';
        status = 1;
    } catch (const SystemError& error) {
        std::cout.flush();
        std::cerr << program << ": " << error.message() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << program << ": out of memory\n";
        return 2;
    }
    errno = 0;
    std::cout.flush();
    if (!std::cout) {
        const int reason = errno != 0 ? errno : EIO;
        std::cerr << program << ": cannot write to standard output: "
                  << std::generic_category().message(reason) << '\n';
        return 2;
    }
    return status;
}

}  // namespace rompack
