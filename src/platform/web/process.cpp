#include "platform/process.h"

// In the page a run is a call: there are no signals to end it, and its
// output goes to the streams it is given.
namespace rompack::process {

std::vector<std::string> arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void prepare_output() {}

std::string manual(std::string_view program) {
    return "man " + std::string(program);
}

bool standard_output_is_terminal() {
    return false;  // the page's runs write to the streams they are given
}

bool colour_output(std::string_view when) {
    return when == "always";  // the page draws its own map
}

void remove_at_signal(const std::string&) {}

void forget_at_signal() {}

}  // namespace rompack::process
