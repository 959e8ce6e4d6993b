#include "inspect/operand.h"

#include <span>
#include <utility>

#include "files/file_system.h"
#include "inspect/crc32.h"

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

// What `bytes` hold, read as they are; or, as a programmer of 16-bit chips
// may save each pair of bytes swapped, with their pairs swapped back, where
// they hold a sound image only so: then `bytes` are swapped back.
ImageReport read_swapped_back(Bytes& bytes) {
    ImageReport as_read = read_image(bytes);
    if (holds_sound_image(as_read) || bytes.size() % 2 != 0) {
        return as_read;
    }
    Bytes swapped(bytes.begin(), bytes.end());
    for (std::size_t at = 0; at + 1 < swapped.size(); at += 2) {
        std::swap(swapped[at], swapped[at + 1]);
    }
    ImageReport report = read_image_unsummed(swapped);
    if (!holds_sound_image(report)) {
        return as_read;
    }
    // The image's CRC-32 as it is, swapped back; the file's as it was read.
    const std::uint32_t image_crc = crc32(image_part(report, swapped));
    if (!report.read_back) {
        report.read_back = ReadBack{report.size, image_crc, ReadBack::Rest::erased, 0, 0, false};
    }
    report.read_back->image_crc32 = image_crc;
    report.read_back->swapped = true;
    report.crc32 = as_read.crc32;
    bytes = std::move(swapped);
    return report;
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
    std::optional<ImageReport> report;
    if (content->whole) {
        report = read_swapped_back(content->bytes);
    }
    const std::span<const std::uint8_t> bytes = content->whole
                                                    ? std::span<const std::uint8_t>(content->bytes)
                                                    : std::span<const std::uint8_t>();
    Inspection inspection = inspect_image(
        {bytes, content->whole, content->size, content->size_exact, source, std::move(report)},
        path, request);
    return Inspected{std::move(content->bytes), content->whole, std::move(inspection)};
}

}  // namespace rompack::inspect
