/*
 * Builds failure texts from errno values: with_reason puts the context and ": " before the words
 * of reason_of, and the constructor passes the finished text on as the message.
 */
#include "common/system_error.h"

#include <system_error>

namespace rompack {

std::string reason_of(int error_number) {
    return std::generic_category().message(error_number);
}

std::string with_reason(std::string_view context, int error_number) {
    std::string message(context);
    message += ": ";
    message += reason_of(error_number);
    return message;
}

SystemError::SystemError(std::string_view context, int error_number)
    : SystemError(with_reason(context, error_number)) {}

}  // namespace rompack
