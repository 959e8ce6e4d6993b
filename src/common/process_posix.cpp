/*
 * Copies the argv words byte for byte; output needs no preparation here.
 */
#include "common/process.h"

namespace rompack::process {

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void prepare_output() {}

}  // namespace rompack::process
