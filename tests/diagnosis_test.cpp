/*
 * Checks that a faulty read-back of an image is traced to what went wrong in the burn. Fault
 * functions turn the worked example's bytes into a read-back with a known fault; diagnose gets the
 * image's report, its bytes and the read-back, and classes_of flattens the result into short
 * strings that a row can list. Further tests pin the full text, the joining of ranges in an erased
 * stretch, and the choice, made from two reports, whether a read-back may be a burn of the image
 * at all.
 */
#include "diagnosis/diagnosis.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/printable.h"
#include "diagnosis/diagnosis_text.h"
#include "support/images.h"

namespace rompack::inspect {
namespace {

// Each class a diagnosis says, in a word and its evidence: "not programmed
// 0x00200-0x00280 erased in BIG.BAS".
std::vector<std::string> classes_of(const Diagnosis& d) {
    // The checks below run in a fixed order and the rows compare whole vectors, so a row with two
    // classes must list them in this order, with ranges not programmed before ranges not blank.
    std::vector<std::string> said;
    if (d.offset) {
        said.push_back("at " + hex(*d.offset, 5));
    }
    if (d.swapped) {
        said.emplace_back("swapped");
    }
    if (d.ends_at) {
        said.push_back("ends at " + hex(*d.ends_at, 5));
    }
    if (d.nothing_programmed) {
        said.emplace_back("nothing programmed");
    }
    if (d.address_line) {
        said.push_back("A" + std::to_string(d.address_line->line) + " reads " +
                       std::to_string(d.address_line->reads));
    }
    if (d.address_lines_swapped) {
        said.push_back("A" + std::to_string(d.address_lines_swapped->first) + " and A" +
                       std::to_string(d.address_lines_swapped->second) + " swapped");
    }
    if (d.data_line) {
        said.push_back("D" + std::to_string(d.data_line->line) + " reads " +
                       std::to_string(d.data_line->reads));
    }
    // ranges and all_erased run in step by index, while falls_in belongs to the class as a whole:
    // with one range in HELLO.COM and one in the directory, both strings name both places.
    for (const auto& [word, faulted] :
         {std::pair<const char*, const Faulted*>{"not programmed", &d.not_programmed},
          {"not blank", &d.not_blank}}) {
        for (std::size_t k = 0; k < faulted->ranges.size(); ++k) {
            std::string line = std::string(word) + " " + hex(faulted->ranges[k].from, 5) + "-" +
                               hex(faulted->ranges[k].to, 5) +
                               (faulted->all_erased[k] ? " erased" : "");
            for (const std::string& name : faulted->falls_in) {
                line += " in " + name;
            }
            said.push_back(line);
        }
    }
    return said;
}

using Fault = std::function<Bytes(const Bytes&)>;

// The range is half-open and must lie within the image: fill(0x200, 0x280, 0xFF) sets 128 bytes,
// the last at 0x27F. The bounds are captured by value because the Fault runs after this call has
// returned.
Fault fill(std::size_t from, std::size_t to, std::uint8_t value) {
    return [=](const Bytes& image) {
        Bytes read = image;
        std::fill(read.begin() + static_cast<std::ptrdiff_t>(from),
                  read.begin() + static_cast<std::ptrdiff_t>(to), value);
        return read;
    };
}

// Each byte of the image through `change`, given its offset.
Fault each(const std::function<std::uint8_t(const Bytes&, std::size_t)>& change) {
    // Each byte is worked out from the untouched image and written to a new buffer, so a change
    // may fetch another offset, as an address line's fault does, without meeting bytes already
    // changed.
    return [=](const Bytes& image) {
        Bytes read(image.size());
        for (std::size_t at = 0; at < image.size(); ++at) {
            read[at] = change(image, at);
        }
        return read;
    };
}

// The second fault works on what the first left, so the order of the two counts where they
// overlap.
Fault both(const Fault& first, const Fault& second) {
    return [=](const Bytes& image) { return second(first(image)); };
}

TEST(Diagnosis, NamesEachPlantedFaultAndNoOther) {
    const Bytes image = testing::worked_example().bytes();  // BIG.BAS from 0, HELLO.COM from 0x5000
    const ImageReport report = read_image(image);
    const Bytes erased(image.size(), 0xFF);
    const auto joined = [](const Bytes& a, const Bytes& b) {
        Bytes all = a;
        all.insert(all.end(), b.begin(), b.end());
        return all;
    };
    const auto swap_pairs = [](Bytes bytes) {
        for (std::size_t at = 0; at + 1 < bytes.size(); at += 2) {
            std::swap(bytes[at], bytes[at + 1]);
        }
        return bytes;
    };
    // 16 bytes of the image's whose bits can only be cleared, from 0x1000.
    const Fault not_blank = each([](const Bytes& i, std::size_t at) {
        return at >= 0x1000 && at < 0x1010 ? static_cast<std::uint8_t>(i[at] & 0x0F) : i[at];
    });
    struct Row {
        const char* label;
        Fault fault;
        std::vector<std::string> said;
    };
    // Ranges count from the image's start even where it stands at 0x40000, so the one there is
    // still 0x00200. The masks give the lines: 8 is bit 3, 32 bit 5, 0x20000 bit 17, 0x10000 bit
    // 16. With every byte 0x00 the ranges cover BIG.BAS's 20000 bytes (to 0x4E20), HELLO.COM's 300
    // from 0x5000 (to 0x512C), and the directory but for its first byte, which is 0 in the image
    // already.
    const Row rows[] = {
        {"a clean read-back", [](const Bytes& i) { return i; }, {}},
        {"a range not programmed",
         fill(0x200, 0x280, 0xFF),
         {"not programmed 0x00200-0x00280 erased in BIG.BAS"}},
        {"a chip not blank", not_blank, {"not blank 0x01000-0x01010 in BIG.BAS"}},
        {"both",
         both(fill(0x200, 0x280, 0xFF), not_blank),
         {"not programmed 0x00200-0x00280 erased in BIG.BAS",
          "not blank 0x01000-0x01010 in BIG.BAS"}},
        {"a range of HELLO.COM and the directory's",
         both(fill(0x5000, 0x5010, 0xFF), fill(0x3FE10, 0x3FE20, 0xFF)),
         {"not programmed 0x05000-0x05010 erased in HELLO.COM in the directory",
          "not programmed 0x3FE10-0x3FE20 erased in HELLO.COM in the directory"}},
        {"a data line fixed at 0",
         each([](const Bytes& i, std::size_t at) { return static_cast<std::uint8_t>(i[at] & ~8); }),
         {"D3 reads 0"}},
        {"a data line fixed at 1",
         each([](const Bytes& i, std::size_t at) { return static_cast<std::uint8_t>(i[at] | 32); }),
         {"D5 reads 1"}},
        {"a data line and a range not programmed",
         both(each([](const Bytes& i, std::size_t at) {
                  // With bit 3 fixed at 0 an erased byte shows as 0xF7 and not 0xFF, so the fill
                  // below uses that value, and the range must still be said to be erased.
                  return static_cast<std::uint8_t>(i[at] & ~8);
              }),
              fill(0x200, 0x280, 0xF7)),
         {"D3 reads 0", "not programmed 0x00200-0x00280 erased in BIG.BAS"}},
        {"the top address line open",
         each([](const Bytes& i, std::size_t at) { return i[at & ~std::size_t{0x20000}]; }),
         {"A17 reads 0"}},
        {"an address line fixed at 1",
         each([](const Bytes& i, std::size_t at) { return i[at | 0x10000]; }),
         {"A16 reads 1"}},
        {"two address lines swapped",
         each([](const Bytes& i, std::size_t at) {
             // Bits 3 and 4 of the offset change places: where they differ both are flipped, where
             // they agree nothing moves. Offset 0x08 has a = 1 and b = 0, so it reads from 0x08 ^
             // 0x18 = 0x10, and 0x10 reads from 0x08.
             const std::size_t a = at >> 3 & 1;
             const std::size_t b = at >> 4 & 1;
             return i[at ^ ((a ^ b) << 3 | (a ^ b) << 4)];
         }),
         {"A3 and A4 swapped"}},
        {"nothing programmed", [&](const Bytes&) { return erased; }, {"nothing programmed"}},
        {"a chip too small",
         [](const Bytes& i) { return Bytes(i.begin(), i.begin() + 0x20000); },
         {"ends at 0x20000"}},
        {"at an offset, with a range not programmed",
         [&](const Bytes& i) { return joined(erased, fill(0x200, 0x280, 0xFF)(i)); },
         {"at 0x40000", "not programmed 0x00200-0x00280 erased in BIG.BAS"}},
        {"swapped, and not blank",
         [&](const Bytes& i) { return swap_pairs(not_blank(i)); },
         {"swapped", "not blank 0x01000-0x01010 in BIG.BAS"}},
        // Other bytes altogether are no burn of the image, whatever bits they share.
        {"other bytes",
         each([](const Bytes&, std::size_t at) {
             return static_cast<std::uint8_t>((at * 2654435761u) >> 13);
         }),
         {}},
        {"nothing read back", [](const Bytes&) { return Bytes(); }, {}},
        // Every line reads 0: no one data line is to blame.
        {"every byte 0x00",
         [](const Bytes& i) { return Bytes(i.size(), 0x00); },
         {"not blank 0x00000-0x04E20 in BIG.BAS in HELLO.COM in the directory",
          "not blank 0x05000-0x0512C in BIG.BAS in HELLO.COM in the directory",
          "not blank 0x3FE01-0x40000 in BIG.BAS in HELLO.COM in the directory"}},
        // Bytes whose bits differ both ways fit no class.
        {"noise",
         each([](const Bytes& i, std::size_t at) {
             // Inverting a byte that holds both 0 and 1 bits makes it wrong in both directions at
             // once, which neither bits left erased nor bits already cleared can explain.
             return at >= 0x3000 && at < 0x3004 ? static_cast<std::uint8_t>(~i[at]) : i[at];
         }),
         {}},
    };
    for (const Row& row : rows) {
        const Bytes read = row.fault(image);
        const Diagnosis diagnosis = diagnose(report, image, read);
        EXPECT_EQ(classes_of(diagnosis), row.said) << row.label;
        EXPECT_EQ(diagnosis.says_anything(), !row.said.empty()) << row.label;
        EXPECT_EQ(diagnosis_text("RB", diagnosis).empty(), row.said.empty()) << row.label;
    }
}

TEST(Diagnosis, SaysEachClassInOneLineWithItsEvidence) {
    const Bytes image = testing::worked_example().bytes();
    const ImageReport report = read_image(image);
    Bytes read = image;
    // The text gives the last address of these 128 bytes, 0x0027F, where a ByteSpan ends one past
    // it, at 0x280.
    std::fill(read.begin() + 0x200, read.begin() + 0x280, 0xFF);
    for (std::size_t at = 0x1000; at < 0x1010; ++at) {
        read[at] &= 0x0F;
    }
    EXPECT_EQ(diagnosis_text("RB", diagnose(report, image, read)),
              "RB: not programmed (bits read 1 where the image has 0): 0x00200 to 0x0027F, read "
              "0xFF; 128 bytes, in BIG.BAS\n"
              "RB: not blank before it was programmed (bits read 0 where the image has 1): "
              "0x01000 to 0x0100F; 16 bytes, in BIG.BAS\n");
    Bytes upper = image;
    // Offset 0x20000 + n now holds what n holds. An image of 0x40000 bytes takes 18 address lines,
    // A0 to A17, and this is what it shows when the highest stays at 0.
    std::copy(image.begin(), image.begin() + 0x20000, upper.begin() + 0x20000);
    EXPECT_EQ(diagnosis_text("RB", diagnose(report, image, upper)),
              "RB: address line A17 reads 0: the upper half repeats the lower\n");
    // Where its own first line said where the image stands, that is not said again.
    Bytes above(image.size(), 0xFF);
    above.insert(above.end(), read.begin(), read.end());
    // The image starts after 0x40000 bytes of 0xFF. Without this argument that offset is said, as
    // a row of the first test shows; with it the caller has placed the image already.
    const ReadBack stands{image.size(), 0, ReadBack::Rest::erased, 0, image.size(), false};
    EXPECT_EQ(diagnosis_text("RB", diagnose(report, image, above, stands)).find("at 0x40000"),
              std::string::npos);
}

TEST(Diagnosis, JoinsTheRangesOfOneStretchLeftErased) {
    // Bytes 0x00 some 64 bytes apart in a stretch of 0xFF, all read as
    // 0xFF: one range left erased, not one a byte that each runs over the
    // others. (Placed unevenly, so that no address line accounts for them.)
    Bytes image(0x40000, 0x00);
    std::fill(image.begin() + 0x1000, image.begin() + 0x3000, 0xFF);
    for (std::size_t k = 0; k < 128; ++k) {
        // (37 * k) % 61 is at most 60, so each byte stays in its own 64-byte slot and the 128
        // never meet. k = 1 gives 64 + 37 = 101, address 0x1065; k = 127 gives 8128 + 2, address
        // 0x2FC2.
        image[0x1000 + 64 * k + (37 * k) % 61] = 0x00;
    }
    Bytes read = image;
    std::fill(read.begin() + 0x1000, read.begin() + 0x3000, 0xFF);
    const Diagnosis diagnosis = diagnose(read_image(image), image, read);
    EXPECT_EQ(diagnosis.not_programmed.bytes, 128u) << diagnosis_text("RB", diagnosis);
    // The range runs to the end of the erased stretch, 0x3000, although the last differing byte is
    // at 0x2FC2. The count above is of the 128 bytes that differ, not of the 8192 spanned.
    EXPECT_EQ(diagnosis.not_programmed.ranges, (std::vector<ByteSpan>{{0x1000, 0x3000}}));
    EXPECT_EQ(diagnosis.not_programmed.all_erased, std::vector<bool>{true});
}

TEST(Diagnosis, IsOfABurnAndNotOfAnotherImage) {
    // A read-back whose directory says other programs, or another mode, is
    // another image; one whose directory is gone may be a burn gone wrong.
    const BuiltImage built = testing::worked_example();
    const ImageReport image = read_image(built.bytes());
    const auto report_of = [](const Bytes& bytes) { return read_image(bytes); };
    Bytes renamed = built.bytes();
    testing::rename_entry(renamed, 0, "OTHER", "BAS");
    Bytes damaged = built.bytes();
    std::fill(damaged.end() - 16 * 32, damaged.end(), 0x00);
    std::vector<FileContent> files = testing::programs_of_lengths({300, 20000});
    const Bytes other_mode =
        build_image("M049", std::move(files)).value_or_throw<InputError>().bytes();
    // Both names are in the worked example too, so the same set of names must not be enough to
    // call this a burn.
    Bytes same_mode_other_programs = testing::build_image_of_names({"HELLO.COM", "BIG.BAS"});
    struct Row {
        const char* label;
        Bytes read;
        bool burn;
    };
    const Row rows[] = {
        {"the image itself", built.bytes(), true},
        {"a program's bytes changed",
         [&] {
             Bytes b = built.bytes();
             b[0x10] ^= 1;
             return b;
         }(),
         true},
        {"its directory gone", damaged, true},
        {"a program renamed", renamed, false},
        {"programs elsewhere", same_mode_other_programs, false},
        {"an image of the other mode", other_mode, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(may_be_a_burn_of(image, report_of(row.read)), row.burn) << row.label;
    }
}

}  // namespace
}  // namespace rompack::inspect
