/*
 * Splits one known image into the contents of two chips, by halves or by even and odd bytes,
 * alters them, and checks what judge_pair concludes. Each table row gives the two chips in the
 * order they are handed over, with the expected split, order and verdict on each chip. said_of
 * turns a chip's verdict into a short text, so that a row can state it in one string and a failure
 * shows it readably. A second test covers a chip whose file was not read to its end.
 */
#include "diagnosis/pair.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/printable.h"
#include "support/images.h"

namespace rompack::inspect {
namespace {

// What a verdict says of one chip, in a few words: "holds at 0x20000,
// erased rest", "not programmed 0x02800-0x02810 in HELLO.COM", "D3 reads 0",
// "ends at 0x10000", or "differs" where no class says why.
std::string said_of(const ChipVerdict& chip) {
    // Asked first: a chip that holds is described by its offset and rest alone, and its diagnosis
    // is not looked at.
    if (chip.holds) {
        const char* rest = chip.holds->rest == ReadBack::Rest::erased ? "erased" : "repeating";
        return "holds at " + hex(chip.holds->offset, 5) + ", " + rest + " rest";
    }
    if (!chip.diagnosis) {
        return "differs";
    }
    const Diagnosis& d = *chip.diagnosis;
    std::string said;
    if (d.ends_at) {
        said += "ends at " + hex(*d.ends_at, 5);
    }
    if (d.data_line) {
        said += "D" + std::to_string(d.data_line->line) + " reads " +
                std::to_string(d.data_line->reads);
    }
    // Findings are appended one after another with no separator, so the text reads well for one
    // kind of finding at a time, as the rows below have it. The end of a range is exclusive: 16
    // bytes filled from 0x2800 are shown as 0x02800-0x02810.
    for (std::size_t k = 0; k < d.not_programmed.ranges.size(); ++k) {
        said += "not programmed " + hex(d.not_programmed.ranges[k].from, 5) + "-" +
                hex(d.not_programmed.ranges[k].to, 5);
    }
    for (const std::string& name : d.not_programmed.falls_in) {
        said += " in " + name;
    }
    return said;
}

// Appends to a copy, so a and b may be the same bytes, as in joined(low, low), and neither is
// changed.
Bytes joined(const Bytes& a, const Bytes& b) {
    Bytes all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

TEST(Pair, FindsHowTheChipsShareTheImageAndJudgesEach) {
    // BIG.BAS from 0x00000 and HELLO.COM from 0x05000: both in the lower
    // half, and HELLO.COM from 0x02800 of the even bytes' chip.
    const Bytes image = testing::worked_example().bytes();
    const ImageReport report = read_image(image);
    const Bytes low = part_of(image, {ChipPart::Split::halves, 0});
    const Bytes high = part_of(image, {ChipPart::Split::halves, 1});
    const Bytes even = part_of(image, {ChipPart::Split::bytes, 0});
    const Bytes odd = part_of(image, {ChipPart::Split::bytes, 1});
    ASSERT_EQ(low.size(), 0x20000u);
    // Byte k of the even chip is byte 2k of the image, and byte k of the odd chip is byte 2k + 1.
    // HELLO.COM at 0x5000 therefore begins at 0x2800 in both, which the row with a range not
    // programmed relies on.
    ASSERT_EQ(even[0x2800], image[0x5000]);
    ASSERT_EQ(odd[0x2800], image[0x5001]);
    const Bytes erased(0x20000, 0xFF);
    // Takes the bytes by value, so each row alters its own copy while low, high, even and odd stay
    // intact for the other rows.
    const auto changed = [](Bytes bytes, const std::function<void(Bytes&)>& change) {
        change(bytes);
        return bytes;
    };
    using Split = ChipPart::Split;
    struct Row {
        const char* label;
        Bytes first;
        Bytes second;
        Split split;
        bool reversed;
        std::string first_said;
        std::string second_said;
    };
    // Also what a chip of exactly the part's size is expected to say: with nothing left over, its
    // rest counts as erased.
    const std::string whole = "holds at 0x00000, erased rest";
    // In chips of twice the size, the upper half lies after 0x20000 erased bytes and must be found
    // at that offset. In the last row the single 'X' lands at 0x20100 of the chip, in the rest,
    // which is enough for the chip not to hold although the half itself is complete.
    const Row rows[] = {
        {"halves", low, high, Split::halves, false, whole, whole},
        {"even and odd bytes", even, odd, Split::bytes, false, whole, whole},
        {"halves the other way round", high, low, Split::halves, true, whole, whole},
        {"odd and even bytes", odd, even, Split::bytes, true, whole, whole},
        {"halves in chips twice their size", joined(low, erased), joined(erased, high),
         Split::halves, false, whole, "holds at 0x20000, erased rest"},
        {"a half read twice", joined(low, low), high, Split::halves, false,
         "holds at 0x00000, repeating rest", whole},
        {"even bytes with a range not programmed",
         changed(even, [](Bytes& b) { std::fill(b.begin() + 0x2800, b.begin() + 0x2810, 0xFF); }),
         odd, Split::bytes, false, "not programmed 0x02800-0x02810 in HELLO.COM", whole},
        {"odd bytes with D3 reading 0", even,
         changed(odd,
                 [](Bytes& b) {
                     for (std::uint8_t& byte : b) {
                         // Clears bit 3 alone, as a data line stuck at 0 would: 0x4F becomes 0x47,
                         // while 0x47 stays as it is.
                         byte = static_cast<std::uint8_t>(byte & ~8);
                     }
                 }),
         Split::bytes, false, whole, "D3 reads 0"},
        {"the upper half's chip too small", low, Bytes(high.begin(), high.begin() + 0x10000),
         Split::halves, false, whole, "ends at 0x10000"},
        {"the directory not programmed in the upper half", low,
         changed(high, [](Bytes& b) { std::fill(b.end() - 0x100, b.end(), 0xFF); }), Split::halves,
         false, whole, "not programmed 0x1FF00-0x20000 in the directory"},
        {"a rest that is neither erased nor the half again", low,
         joined(high, changed(erased, [](Bytes& b) { b[0x100] = 'X'; })), Split::halves, false,
         whole, "differs"},
    };
    for (const Row& row : rows) {
        const PairVerdict verdict =
            judge_pair(report, image, {ChipBytes{row.first, true}, ChipBytes{row.second, true}});
        EXPECT_EQ(verdict.split, row.split) << row.label;
        EXPECT_EQ(verdict.reversed, row.reversed) << row.label;
        EXPECT_EQ(said_of(verdict.chips[0]), row.first_said) << row.label;
        EXPECT_EQ(said_of(verdict.chips[1]), row.second_said) << row.label;
        // Two chips that each hold are not enough: in the reversed rows both say so, yet the pair
        // as a whole must not hold.
        EXPECT_EQ(verdict.holds(), !row.reversed && row.first_said.starts_with("holds") &&
                                       row.second_said.starts_with("holds"))
            << row.label;
    }
}

TEST(Pair, HoldsNothingOfAChipReadOnlyInPart) {
    // A chip's file larger than romdir reads: its first bytes may be the
    // part, but what follows is not known.
    const Bytes image = testing::worked_example().bytes();
    const Bytes low = part_of(image, {ChipPart::Split::halves, 0});
    const Bytes high = part_of(image, {ChipPart::Split::halves, 1});
    // Both chips carry the right bytes, and only the flag on the first differs. It must lose its
    // verdict through that flag alone, without affecting the second chip, and the pair fails with
    // it.
    const PairVerdict verdict =
        judge_pair(read_image(image), image, {ChipBytes{low, false}, ChipBytes{high, true}});
    EXPECT_TRUE(verdict.chips[0].unread_rest);
    EXPECT_FALSE(verdict.chips[0].holds);
    EXPECT_TRUE(verdict.chips[1].holds);
    EXPECT_FALSE(verdict.holds());
}

}  // namespace
}  // namespace rompack::inspect
