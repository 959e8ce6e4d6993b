#include <iostream>

#include "driver/program.h"
#include "driver/romdir_run.h"

int main(int argc, char** argv) {
    return rompack::run_program("romdir", argc, argv, [](const std::vector<std::string>& args) {
        return rompack::run_romdir(args, std::cout, std::cerr);
    });
}
