#include "inspect/operand.h"

#include <span>

#include "files/file_system.h"

namespace rompack::inspect {

Expected<Inspected> inspect_file(const std::string& path, const InspectRequest& request,
                                 bool keep_first) {
    Expected<file_system::BoundedContent> content =
        file_system::read_at_most(path, largest_read, keep_first);
    if (!content) {
        return std::move(content.failure());
    }
    const std::span<const std::uint8_t> bytes = content->whole
                                                    ? std::span<const std::uint8_t>(content->bytes)
                                                    : std::span<const std::uint8_t>();
    Inspection inspection =
        inspect_image({bytes, content->whole, content->size, content->size_exact}, path, request);
    return Inspected{std::move(content->bytes), content->whole, std::move(inspection)};
}

}  // namespace rompack::inspect
