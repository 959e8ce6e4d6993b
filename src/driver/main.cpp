#include <iostream>

#include "driver/program.h"
#include "driver/run.h"

int main(int argc, char** argv) {
    return rompack::run_program("rompack", argc, argv,
                                [](const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream&) { return rompack::run(args, out); });
}
