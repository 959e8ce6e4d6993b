#include "common/output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace rompack {
namespace {

template <typename T>
concept Writable = requires(Output& out, T value) {
    out << value;
};

// A number written as it is would be taken for a char ('A' for 65): it is
// refused where it is written, and must be made a text first.
static_assert(Writable<std::string_view> && Writable<std::string> && Writable<const char*> &&
              Writable<char>);
enum Colour { red };
static_assert(!Writable<int> && !Writable<std::uint64_t> && !Writable<bool> && !Writable<double> &&
              !Writable<Colour>);

TEST(StringOutput, KeepsEveryByteInTheOrderWritten) {
    StringOutput out;
    out << "entry " << std::to_string(65) << ':' << std::string_view("\0\xff", 2);
    out.write("\n");
    EXPECT_EQ(out.str(), std::string("entry 65:\0\xff\n", 12));
    EXPECT_FALSE(out.flush());
}

}  // namespace
}  // namespace rompack
