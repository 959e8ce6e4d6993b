#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/file_content.h"
#include "image/build_image.h"

namespace rompack::testing {

// A job that rompack accepts: a mode and the lengths of its program files.
struct Job {
    const char* label;
    const char* modus;
    std::vector<std::size_t> lengths;
};

// Jobs that reach the corners of the format: empty programs, whole blocks and
// clusters, a full M048 image with the directory in the last fill, 32 and 64
// programs, the largest single program.
std::vector<Job> valid_jobs();

// Program files of the given lengths, named by `name` with its "%" the
// program's number (F0.C, F1.C, ...), filled with pattern bytes whose last
// byte is never zero.
std::vector<FileContent> programs_of_lengths(const std::vector<std::size_t>& lengths,
                                             const std::string& name = "F%.C");

// The image of the worked example: HELLO.COM of 300 bytes and BIG.BAS of 20000,
// in mode M048, as rompack writes it.
BuiltImage worked_example();

// The worked example's files, each its path and bytes: FOLDER/list.txt
// (M048GAMES, HELLO.COM, BIG.BAS), FOLDER/HELLO.COM (pattern_bytes(300, 1))
// and FOLDER/BIG.BAS (pattern_bytes(20000, 2)).
std::vector<std::pair<std::string, std::string>> worked_example_files(
    const std::string& folder = "games");

// An M048 image of programs of 100 bytes with these names, in this order.
Bytes build_image_of_names(const std::vector<std::string>& names);

// Sets the name bytes of the directory entry in `slot` (from 0) of an image
// of mode `modus` as the writer would: stem and extension filled with spaces,
// bit 7 set in bytes 2, 8 and 9.
void rename_entry(Bytes& image, std::size_t slot, const std::string& stem, const std::string& ext,
                  const char* modus = "M048");

// A random job: the mode, and programs named P00.BIN, P01.BIN, ... (some
// named as an earlier one, or as it in small letters: twins) whose lengths
// lie near the boundaries of sectors, blocks and clusters (empty ones and
// whole blocks among them, some an earlier one's: ties) and whose bytes often
// end in zeros, as padded programs do, so that their true lengths hide in the
// directory's sectors. The sizes may be too large for the mode.
struct RandomJob {
    std::string modus;
    std::vector<FileContent> programs;
};
RandomJob random_job(std::mt19937_64& random);

// The image of the worked example, every byte: HELLO.COM (300 bytes of
// pattern_bytes(300, 1)) and BIG.BAS (pattern_bytes(20000, 2)) in mode M048.
std::string worked_example_image();

// The bytes of `a`, then those of `b`.
Bytes joined(const Bytes& a, const Bytes& b);

// The bytes with each pair swapped, as a programmer of 16-bit chips may save them.
Bytes swapped(Bytes bytes);

// The image as a programmer saves it in Intel HEX (32-byte records, an
// extended linear address at each 64 KiB) or in S-records of 32-bit
// addresses, end record included.
std::string as_records(const Bytes& image, bool intel);

}  // namespace rompack::testing
