// Files of records: any bytes, read as Intel HEX and as S-records, are
// either refused by the line that breaks the format or give bytes no more
// than the bound allows, erased (0xFF) in each gap, the gaps in order and
// apart; and what they give, written again as records of the same format,
// reads the same. The format is told from binary bytes by a first record
// that holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/printable.h"
#include "formats/records.h"
#include "fuzz_support.h"

namespace {

using rompack::formats::Format;

constexpr std::uint64_t most = 1 << 16;

std::string byte_hex(std::uint8_t b) {
    return rompack::hex(b, 2, false);
}

// `bytes` as records of `format`, 16 bytes a record from address 0, every
// byte given.
std::string written(const rompack::Bytes& bytes, Format format) {
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 16) {
        const std::size_t n = std::min<std::size_t>(16, bytes.size() - at);
        std::string record;
        unsigned sum = 0;
        const auto put = [&](std::uint8_t b) {
            record += byte_hex(b);
            sum += b;
        };
        if (format == Format::intel_hex) {
            put(static_cast<std::uint8_t>(n));
            put(static_cast<std::uint8_t>(at >> 8));
            put(static_cast<std::uint8_t>(at));
            put(0);
            for (std::size_t k = 0; k < n; ++k) {
                put(bytes[at + k]);
            }
            text += ":" + record + byte_hex(static_cast<std::uint8_t>(-sum)) + "\n";
        } else {
            put(static_cast<std::uint8_t>(n + 5));
            for (int shift = 24; shift >= 0; shift -= 8) {
                put(static_cast<std::uint8_t>(at >> shift));
            }
            for (std::size_t k = 0; k < n; ++k) {
                put(bytes[at + k]);
            }
            text += "S3" + record + byte_hex(static_cast<std::uint8_t>(~sum)) + "\n";
        }
    }
    return text + (format == Format::intel_hex ? ":00000001FF\n" : "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const Format told = rompack::formats::format_of(input);
    for (const Format format : {Format::intel_hex, Format::s_records}) {
        const rompack::Expected<rompack::formats::Decoded> decoded =
            rompack::formats::decode(input, format, most);
        if (!decoded) {
            FUZZ_ASSERT(decoded.failure().message.rfind("line ", 0) == 0,
                        decoded.failure().message);
            continue;
        }
        FUZZ_ASSERT(decoded->bytes.size() <= most, "within the bound");
        std::uint64_t after = 0;
        for (const rompack::formats::Range& gap : decoded->gaps) {
            FUZZ_ASSERT(gap.from >= after && gap.from < gap.to && gap.to <= decoded->bytes.size(),
                        "gaps in order and apart");
            for (std::uint64_t at = gap.from; at < gap.to; ++at) {
                FUZZ_ASSERT(decoded->bytes[at] == 0xFF, "a gap is erased");
            }
            after = gap.to;
        }
        const std::string again = written(decoded->bytes, format);
        const rompack::Expected<rompack::formats::Decoded> reread = rompack::formats::decode(
            {reinterpret_cast<const std::uint8_t*>(again.data()), again.size()}, format, most);
        FUZZ_ASSERT(reread && reread->bytes == decoded->bytes && reread->gaps.empty(),
                    "written again, the same bytes");
        if (told == format && !decoded->bytes.empty()) {
            FUZZ_ASSERT(
                rompack::formats::format_of(
                    {reinterpret_cast<const std::uint8_t*>(again.data()), again.size()}) == format,
                "told by its first record");
        }
    }
    return 0;
}
