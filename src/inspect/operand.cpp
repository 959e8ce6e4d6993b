#include "inspect/operand.h"

#include <span>

#include "files/file_system.h"

namespace rompack::inspect {

namespace {

// What an operand holds: its bytes as read, with the bound for a binary
// file, or, for a larger file that begins as records do (which take more
// than twice the bytes they describe), with the bound for records.
Expected<file_system::BoundedContent> read_operand(const std::string& path, bool keep_first) {
    Expected<file_system::BoundedContent> content =
        file_system::read_at_most(path, largest_read, keep_first);
    if (!content || content->whole || !content->size_exact || path == "-" ||
        content->size > largest_records_read) {
        return content;
    }
    // Its first bytes tell, where they were not kept.
    constexpr std::uint64_t head = 4096;
    if (!keep_first) {
        const Expected<file_system::BoundedContent> first =
            file_system::read_at_most(path, head, true);
        if (!first || formats::format_of(first->bytes) == formats::Format::binary) {
            consume_failure(first);  // it is judged by its size, as any larger file
            return content;
        }
    } else if (formats::format_of(content->bytes) == formats::Format::binary) {
        return content;
    }
    return file_system::read_at_most(path, largest_records_read, keep_first);
}

}  // namespace

Expected<Inspected> inspect_file(const std::string& path, const InspectRequest& request,
                                 bool keep_first) {
    Expected<file_system::BoundedContent> content = read_operand(path, keep_first);
    if (!content) {
        return std::move(content.failure());
    }
    std::optional<Source> source;
    if (const formats::Format format =
            content->whole ? formats::format_of(content->bytes) : formats::Format::binary;
        format != formats::Format::binary) {
        Expected<formats::Decoded> decoded = formats::decode(content->bytes, format, largest_read);
        if (!decoded) {
            return Failure{std::string(formats::format_name(format)) + ", " +
                           decoded.failure().message};
        }
        source = Source{format, decoded->records, std::move(decoded->gaps)};
        content->bytes = std::move(decoded->bytes);
        content->size = content->bytes.size();
    }
    const std::span<const std::uint8_t> bytes = content->whole
                                                    ? std::span<const std::uint8_t>(content->bytes)
                                                    : std::span<const std::uint8_t>();
    Inspection inspection = inspect_image(
        {bytes, content->whole, content->size, content->size_exact, source}, path, request);
    return Inspected{std::move(content->bytes), content->whole, std::move(inspection)};
}

}  // namespace rompack::inspect
