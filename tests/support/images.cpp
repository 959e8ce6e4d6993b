/*
 * Supplies rompack's tests with jobs, program files and images: fixed and random jobs, the worked
 * example both built and laid out by hand, and altered or re-encoded copies of an image. The
 * worked example's files, built image and literal image agree only while all use pattern 1 for the
 * 300 bytes and pattern 2 for the 20000. Helpers that build an image throw InputError when
 * build_image refuses the job. Nothing is shared between calls, except that a random job advances
 * its caller's generator.
 */
#include "support/images.h"

#include <algorithm>
#include <utility>

#include "common/printable.h"
#include "support/temp_dir.h"

namespace rompack::testing {

// The full images count on programs starting at 4096-byte blocks. 63 * 4096 - 1 bytes take 63
// blocks, and 4096 - 512 leave just the directory's 512 bytes in the last block. Likewise 64
// programs of 7168 take two blocks each, and the last ends 1024 bytes early, where M049 has its
// directory.
std::vector<Job> valid_jobs() {
    return {
        {"worked example", "M048", {300, 20000}},
        {"one program", "M048", {1}},
        {"empty programs", "M048", {0, 0, 5, 0}},
        {"whole blocks and clusters", "M049", {4096, 8192, 16384, 16383, 16385, 12288, 0, 1}},
        {"lengths just past a block", "M048", {4097, 3969, 4095, 127, 128, 129}},
        {"full M048 image", "M048", {63 * 4096 - 1, 4096 - 512}},
        {"32 programs", "M048", std::vector<std::size_t>(32, 1000)},
        {"64 programs filling M049", "M049", std::vector<std::size_t>(64, 7168)},
        {"largest single program", "M049", {524288 - 1024}},
    };
}

std::vector<FileContent> programs_of_lengths(const std::vector<std::size_t>& lengths,
                                             const std::string& name) {
    std::vector<FileContent> files;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
        const std::string bytes = pattern_bytes(lengths[k], static_cast<unsigned>(k + 1));
        Bytes content(bytes.begin(), bytes.end());
        // Blocks are filled up with zeros, so a final zero could not be told from padding. An
        // empty program has no last byte to change.
        if (!content.empty() && content.back() == 0) {
            content.back() = 0x5A;
        }
        std::string filename = name;
        // The name must hold a '%': without one, find gives npos and replace throws
        // std::out_of_range. Only the first '%' is replaced.
        filename.replace(filename.find('%'), 1, std::to_string(k));
        files.push_back({std::move(filename), std::move(content), unplaced_sector});
    }
    return files;
}

std::vector<std::pair<std::string, std::string>> worked_example_files(const std::string& folder) {
    return {{folder + "/list.txt", "M048GAMES\nHELLO.COM\nBIG.BAS\n"},
            {folder + "/HELLO.COM", pattern_bytes(300, 1)},
            {folder + "/BIG.BAS", pattern_bytes(20000, 2)}};
}

BuiltImage worked_example() {
    const std::string hello = pattern_bytes(300, 1);
    const std::string big = pattern_bytes(20000, 2);
    std::vector<FileContent> files{
        {"HELLO.COM", Bytes(hello.begin(), hello.end()), unplaced_sector},
        {"BIG.BAS", Bytes(big.begin(), big.end()), unplaced_sector}};
    return build_image("M048", std::move(files)).value_or_throw<InputError>();
}

// Needs at least one name, because the first and last files are swapped.
Bytes build_image_of_names(const std::vector<std::string>& names) {
    std::vector<FileContent> files =
        programs_of_lengths(std::vector<std::size_t>(names.size(), 100));
    for (std::size_t k = 0; k < names.size(); ++k) {
        files[k].filename = names[k];
    }
    // All remainders are equal, so placement swaps the first and the last:
    // swap them beforehand to keep the order given.
    std::swap(files.front(), files.back());
    return build_image("M048", std::move(files)).value_or_throw<InputError>().bytes();
}

void rename_entry(Bytes& image, std::size_t slot, const std::string& stem, const std::string& ext,
                  const char* modus) {
    const std::size_t directory = std::string(modus) == "M049" ? 1024 : 512;
    // The directory is the image's tail, 16 bytes an entry: slot 1 of a 262144-byte M048 image
    // starts at 262144 - 512 + 16 = 261648. The slot must be below 32 for M048 and below 64 for
    // M049.
    std::uint8_t* entry = image.data() + image.size() - directory + 16 * slot;
    for (std::size_t k = 0; k < 8; ++k) {
        entry[1 + k] = k < stem.size() ? static_cast<std::uint8_t>(stem[k]) : 0x20;
    }
    for (std::size_t k = 0; k < 3; ++k) {
        entry[9 + k] = k < ext.size() ? static_cast<std::uint8_t>(ext[k]) : 0x20;
    }
    // Done after the filling, so that a space takes the bit too: the stem BIG gets 0xA0 as its
    // last byte, and the extension BAS starts with 0xC2.
    entry[2] |= 0x80;
    entry[8] |= 0x80;
    entry[9] |= 0x80;
}

RandomJob random_job(std::mt19937_64& random) {
    // Plain remainders of the generator's output give the same job for a seed with every standard
    // library, which std distributions do not promise. Adding, dropping or reordering a draw
    // changes the jobs of existing seeds. n must not be 0.
    const auto below = [&](std::uint64_t n) { return static_cast<std::size_t>(random() % n); };
    RandomJob job;
    job.modus = below(2) == 0 ? "M048" : "M049";
    const std::size_t most = job.modus == "M048" ? 32 : 64;
    // Mostly a few programs, sometimes a full directory.
    const std::size_t count = below(6) == 0 ? most : 1 + below(below(3) == 0 ? most : 4);
    const std::size_t budget = (job.modus == "M048" ? 262144 : 524288) / count;
    for (std::size_t k = 0; k < count; ++k) {
        static constexpr std::size_t bases[] = {0, 128, 4096, 8192, 16384, 20480, 32768, 65536};
        static constexpr int nudges[] = {-129, -128, -127, -1, 0, 1, 127, 128, 129};
        const std::size_t base = below(4) == 0 ? below(budget + 1) : bases[below(8)];
        // Signed, as base 0 with nudge -129 falls below zero and then becomes an empty program.
        // The cap works on large bases: 32 programs in M048 have a budget of 8192 each, so 65536
        // is cut to 16384.
        const long nudged = static_cast<long>(base) + nudges[below(9)];
        std::size_t length =
            nudged < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(nudged), 2 * budget);
        // Sometimes an earlier program's length: a tie of remainders.
        if (k > 0 && below(5) == 0) {
            length = job.programs[below(k)].content.size();
        }
        Bytes content(length);
        for (std::uint8_t& byte : content) {
            byte = static_cast<std::uint8_t>(random());
        }
        // Padded with zeros at the end, or zeros throughout.
        const std::size_t zeros = below(3) == 0 ? below(300) : below(12) == 0 ? length : 0;
        // The min keeps the fill inside the content: 250 zeros for a program of 100 bytes clear
        // just those 100.
        std::fill(content.end() - static_cast<std::ptrdiff_t>(std::min(zeros, length)),
                  content.end(), 0);
        std::string name = (k < 10 ? "P0" : "P") + std::to_string(k) + ".BIN";
        // Sometimes an earlier program's name, or that name in small letters:
        // twins, which a list gives from two folders.
        if (k > 0 && below(6) == 0) {
            name = job.programs[below(k)].filename;
            if (below(2) == 0) {
                std::transform(name.begin(), name.end(), name.begin(), [](char c) {
                    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
                });
            }
        }
        job.programs.push_back({name, std::move(content), unplaced_sector});
    }
    return job;
}

std::string worked_example_image() {
    using namespace std::string_literals;
    std::string image = pattern_bytes(20000, 2) + std::string(480, '\0') + pattern_bytes(300, 1) +
                        std::string(3796, '\0');
    image.resize(262144 - 512, '\0');
    // In HELLO.COM's entry 0xA0 is sector 160, and 160 * 128 = 20480; 0x03 is 300 bytes in sectors
    // of 128, rounded up. BIG.BAS needs 157 sectors: 0x01 times 128, plus 0x1D, which is 29. The s
    // suffix keeps the zero bytes; a plain literal would end at the first.
    image +=
        "\x00\x42\xC9\x47\x20\x20\x20\x20\xA0\xC2\x41\x53\x01\x00\x00\x1D"
        "\x00\x48\xC5\x4C\x4C\x4F\x20\x20\xA0\xC3\x4F\x4D\x00\xA0\x00\x03"s;
    image.resize(262144, '\xE5');
    return image;
}

Bytes joined(const Bytes& a, const Bytes& b) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

Bytes swapped(Bytes bytes) {
    // An odd last byte stays where it is. Swapping twice gives the original back.
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
        std::swap(bytes[at], bytes[at + 1]);
    }
    return bytes;
}

// One record of a file of records: `lead` ("S3"), or ":" for Intel HEX,
// then the bytes in hexadecimal and the checksum the format takes (the
// two's complement of their sum, or for S-records its ones' complement).
namespace {

std::string record(const std::string& lead, const Bytes& bytes) {
    unsigned sum = 0;
    std::string text = lead;
    for (const std::uint8_t byte : bytes) {
        sum += byte;
        text += hex(byte, 2, false);
    }
    // The cast keeps the low byte, so a sum ending in 00 gives 0x100 and thus checksum 00 in Intel
    // HEX. The bytes 02 00 00 04 00 01 add up to 07, which gives F9.
    const auto check = static_cast<std::uint8_t>(lead == ":" ? 0x100 - (sum & 0xFF) : ~sum);
    return text + hex(check, 2, false) + "\r\n";
}

}  // namespace

// The image as a programmer saves it in Intel HEX (32-byte records, an
// extended linear address at each 64 KiB) or in S-records of 32-bit
// addresses, end record included.
std::string as_records(const Bytes& image, bool intel) {
    std::string text = intel ? "" : record("S0", {0x05, 0x00, 0x00, 'R', 'B'});
    // The image's size must be a multiple of 32, because each step copies 32 bytes.
    for (std::size_t at = 0; at < image.size(); at += 32) {
        const auto byte = [&](int shift) { return static_cast<std::uint8_t>(at >> shift); };
        Bytes line;
        if (intel) {
            // Data records carry just the low 16 bits of the address. At 0x10000 this record sets
            // the upper half to 0001, and the data record after it starts again at 0000.
            if (at % 0x10000 == 0) {
                text += record(":", {0x02, 0x00, 0x00, 0x04, byte(24), byte(16)});
            }
            line = {32, byte(8), byte(0), 0x00};
        } else {
            // An S-record's count covers address and checksum too: 4 + 32 + 1 = 37. Intel HEX
            // counts the data alone, hence 32 above.
            line = {37, byte(24), byte(16), byte(8), byte(0)};
        }
        line.insert(line.end(), image.begin() + static_cast<std::ptrdiff_t>(at),
                    image.begin() + static_cast<std::ptrdiff_t>(at + 32));
        text += record(intel ? ":" : "S3", line);
    }
    return text + (intel ? ":00000001FF\r\n" : record("S7", {0x05, 0, 0, 0, 0}));
}

}  // namespace rompack::testing
