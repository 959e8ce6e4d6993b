#include "common/file_system.h"

#include <cerrno>

#include "common/system_error.h"

// The file calls that are the same on every platform, built on the others.
namespace rompack::file_system {

void create_file(const std::string& path, std::span<const ByteView> pieces) {
    if (!create_new_file(path, pieces)) {
        throw SystemError("cannot create " + path, EEXIST);
    }
}

}  // namespace rompack::file_system
