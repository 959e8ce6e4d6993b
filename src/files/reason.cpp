/*
 * Turns error numbers into text and builds messages, Failure values and SystemError objects on it,
 * each function calling the one before.
 */
#include "files/reason.h"

#include <system_error>
#include <vector>

#include "common/joined.h"
#include "platform/file_calls.h"

namespace rompack {

std::string reason_of(int error_number) {
    // An empty string means the platform has no words of its own, so the standard library's errno
    // text is used.
    if (std::string own = file_system::platform::own_reason(error_number); !own.empty()) {
        return own;
    }
    return std::generic_category().message(error_number);
}

std::string with_reason(std::initializer_list<std::string_view> context, int error_number) {
    // Held in a local because `pieces` views it until joined has run.
    const std::string reason = reason_of(error_number);
    std::vector<std::string_view> pieces(context);
    pieces.insert(pieces.end(), {": ", reason});
    return joined(pieces);
}

Failure system_failure(std::initializer_list<std::string_view> context, int error_number) {
    return Failure{with_reason(context, error_number), error_number};
}

SystemError system_error(std::initializer_list<std::string_view> context, int error_number) {
    return SystemError(system_failure(context, error_number));
}

}  // namespace rompack
