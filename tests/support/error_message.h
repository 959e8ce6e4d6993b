#pragma once

#include <string>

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

}  // namespace rompack::testing
