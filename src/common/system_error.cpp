#include "common/system_error.h"

#include <system_error>

namespace rompack {

namespace {

std::string with_reason(std::string_view context, int error_number) {
    std::string message(context);
    message += ": ";
    message += std::generic_category().message(error_number);
    return message;
}

}  // namespace

SystemError::SystemError(std::string_view context, int error_number)
    : SystemError(with_reason(context, error_number)) {}

}  // namespace rompack
