#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>

#include "common/file_content.h"
#include "common/file_system_platform.h"
#include "common/system_error.h"

namespace rompack::file_system {

// Reads a file to its end with `read_some(buffer, room)`, which gives the
// bytes it read and 0 at the end and raises its own errors. The buffer starts
// one byte larger than `size_hint`, so that the read that finds the end needs
// no second buffer when the hint was right, and doubles when it was not.
// Raises SystemError "<context>: Cannot allocate memory" when memory runs out.
template <typename ReadSome>
Bytes read_to_end(std::uint64_t size_hint, const std::string& context, ReadSome read_some) {
    Bytes data;
    std::size_t filled = 0;
    try {
        data.resize(static_cast<std::size_t>(size_hint) + 1);
        for (;;) {
            if (filled == data.size()) {
                data.resize(std::max<std::size_t>(data.size() * 2, 64 * 1024));
            }
            const std::size_t got = read_some(data.data() + filled, data.size() - filled);
            if (got == 0) {
                break;
            }
            filled += got;
        }
    } catch (const std::bad_alloc&) {
        throw SystemError(context, ENOMEM);
    } catch (const std::length_error&) {
        throw SystemError(context, ENOMEM);
    }
    data.resize(filled);
    return data;
}

// Reads the open file `file` to its end with platform::read_some, as
// read_to_end does. Raises SystemError "<context>: <reason>".
inline Bytes read_all(platform::Native file, std::uint64_t size_hint, const std::string& context) {
    return read_to_end(size_hint, context, [&](std::uint8_t* buffer, std::size_t room) {
        std::size_t got = 0;
        if (const int error = platform::read_some(file, buffer, room, got); error != 0) {
            throw SystemError(context, error);
        }
        return got;
    });
}

}  // namespace rompack::file_system
