#pragma once

#include <optional>
#include <string>

#include "common/error.h"

namespace rompack::testing {

// The message of the `Error` (InputError or SystemError) that `call` raises,
// or "no error" when it returns.
template <typename Error, typename Call>
std::string message_of(Call call) {
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    }
    return "no error";
}

// The failure's message, or "" when the step went well.
inline std::string text_of(const Outcome& outcome) {
    return outcome ? outcome->message : "";
}

// The message of a failure that is kept as a record, or "" when there is none.
inline std::string text_of(const std::optional<Failure>& failure) {
    return failure ? failure->message : "";
}

}  // namespace rompack::testing
