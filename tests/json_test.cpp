/*
 * Checks the JSON writer by the exact text it produces. The document helper hands a callback the
 * place for the single top-level value; containers take callbacks of their own, so the nesting of
 * the calls is the nesting of the output. Texts are compared whole, so separators, indents and the
 * closing newline count as much as the values. Misuse is tried in child processes, because it ends
 * the process instead of throwing.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace rompack::json {
namespace {

// Returns all that write_document wrote, with the newline it puts after the value. That is why
// texts expected from here end in a newline, while those from string_of and text_of do not.
template <typename Fill>
std::string document(Fill&& fill) {
    StringOutput out;
    write_document(out, fill);
    return out.str();
}

TEST(JsonString, EscapesWhatJsonCannotHoldAsItIs) {
    struct Row {
        const char* text;
        const char* quoted;
    };
    // The row with 0x1f and a space marks the edge of the control range: 0x1f is escaped, 0x20 is
    // kept. 0x7f is escaped too, though JSON would allow it raw.
    const Row rows[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\n\x01\x7f", "\"\\u000a\\u0001\\u007f\""},
        {"\x1f ", "\"\\u001f \""},
        {"J\xc3\xb6rg", "\"J\xc3\xb6rg\""},
        // A byte that is not part of well-formed UTF-8 is U+FFFD, each one.
        {"J\xf6rg", "\"J\xef\xbf\xbdrg\""},
        {"\xe2\x82", "\"\xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate
    };
    for (const Row& row : rows) {
        EXPECT_EQ(string_of(row.text), row.quoted) << row.text;
    }
    // The explicit length is needed: made from the bare literal, the string would end at the NUL
    // and hold just "a". The rows above are const char* and cannot carry this case.
    EXPECT_EQ(string_of(std::string("a\0b", 3)), "\"a\\u0000b\"");
    // A text longer than the writer's buffer comes out whole.
    std::string escaped;
    // Each quote becomes two characters, so 5000 of them give 10000 between the outer quotes.
    for (int k = 0; k < 5000; ++k) {
        escaped += "\\\"";
    }
    EXPECT_EQ(string_of(std::string(5000, '"')), "\"" + escaped + "\"");
}

TEST(JsonWriter, PutsCommasAndLinesWhereTheCallerPlacesThem) {
    const std::string text = document([](Value& value) {
        value.object([](Object& object) {
            object.field("name", "A.COM").field("size", std::uint64_t{300}).field("sound", true);
            object.field("none", nullptr).field("maybe", std::optional<int>()).field("less", -1);
            // new_line(1) breaks the line before the member and indents it by one space.
            // on_lines(3, 1) gives the items lines of their own, indented by three, and the
            // closing bracket a line indented by one.
            object.member("items", new_line(1)).array(on_lines(3, 1), [](Array& items) {
                items.add(1).add("two");
                items.item().object([](Object& inner) { inner.field("k", false); });
            });
            // With no items there is nothing to lay out: the brackets close up to [] and the next
            // member goes on in the same line.
            object.member("empty", new_line(1)).array(on_lines(3, 1), [](Array&) {});
            object.member("inline").array(on_the_line, [](Array& items) {
                // The ends of the 64-bit ranges must come out digit for digit; a detour through
                // double would turn the first into 18446744073709551616.
                items.add(std::numeric_limits<std::uint64_t>::max());
                items.add(std::numeric_limits<std::int64_t>::min());
            });
        });
    });
    EXPECT_EQ(text,
              "{\"name\": \"A.COM\", \"size\": 300, \"sound\": true, \"none\": null, \"maybe\": "
              "null, \"less\": -1,\n"
              " \"items\": [\n"
              "   1,\n"
              "   \"two\",\n"
              "   {\"k\": false}\n"
              " ],\n"
              " \"empty\": [], \"inline\": [18446744073709551615, -9223372036854775808]}\n");
    EXPECT_EQ(document([](Value& value) { value.array(on_lines(2, 0), [](Array&) {}); }), "[]\n");
    EXPECT_EQ(document([](Value& value) { value.string("x\ty"); }), "\"x\\u0009y\"\n");
}

TEST(JsonWriter, WritesAValueMadeBeforehandWhole) {
    // The quote is escaped once, while the text is made. Adding the Text must copy it as it
    // stands, since a second pass would escape the backslash again. Adding it twice shows that the
    // first add does not use it up.
    const Text made = text_of(
        [](Value& value) { value.object([](Object& object) { object.field("path", "a\"b"); }); });
    EXPECT_EQ(made.str(), "{\"path\": \"a\\\"b\"}");
    EXPECT_EQ(document([&](Value& value) {
                  value.array(on_lines(2, 0), [&](Array& items) { items.add(made).add(made); });
              }),
              "[\n  {\"path\": \"a\\\"b\"},\n  {\"path\": \"a\\\"b\"}\n]\n");
}

TEST(JsonWriter, WritesNothingOfAContainerUntilSomethingIsPutInIt) {
    // A run that stops before its first item (a file that must not be
    // written, found before any image is read) leaves nothing half begun.
    StringOutput out;
    EXPECT_THROW(write_document(out,
                                [](Value& value) {
                                    value.array(on_lines(2, 0), [](Array&) {
                                        throw std::runtime_error("stopped");
                                    });
                                }),
                 std::runtime_error);
    EXPECT_EQ(out.str(), "");
}

// Each way a caller could leave a document malformed stops the run before a
// byte of the fault is written.
TEST(JsonWriterDeathTest, RefusesEveryWayOfWritingAMalformedDocument) {
    // In this style gtest starts the test binary anew for the child instead of only forking, so
    // the statement does not depend on threads the parent may have.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* fault;
        // A plain function pointer, so the outer lambdas in the table must capture nothing; the
        // inner ones may capture the containers around them.
        void (*write)(Value& value);
    };
    const Row rows[] = {
        {"two values in one place",
         [](Value& value) {
             value.null();
             value.null();
         }},
        {"a member that is given no value",
         [](Value& value) {
             value.object([](Object& object) {
                 object.member("a");
                 object.member("b").null();
             });
         }},
        {"an object closed before its member's value",
         [](Value& value) { value.object([](Object& object) { object.member("a"); }); }},
        {"an item that is given no value",
         [](Value& value) {
             // item() only opens a place. Asking for the next while this one is empty would put a
             // comma after nothing, so the second call has to be refused.
             value.array(on_the_line, [](Array& items) {
                 items.item();
                 items.item().null();
             });
         }},
        {"an outer member written while an inner object is open",
         [](Value& value) {
             value.object([](Object& outer) {
                 outer.member("inner").object([&](Object&) { outer.field("late", 1); });
             });
         }},
        {"an outer item written while an inner array is open",
         [](Value& value) {
             value.array(on_the_line, [](Array& outer) {
                 outer.item().array(on_the_line, [&](Array&) { outer.add(1); });
             });
         }},
        {"a value through a place already filled",
         [](Value& value) {
             value.object([](Object& object) {
                 // Keeping the Value in a variable lets a caller use one place twice. The second
                 // boolean must be refused although the object is still open.
                 Value place = object.member("a");
                 place.boolean(true);
                 place.boolean(false);
             });
         }},
    };
    for (const Row& row : rows) {
        // The pattern is matched against what the child writes to stderr, so a crash of another
        // kind does not pass.
        EXPECT_DEATH(
            {
                StringOutput out;
                write_document(out, row.write);
            },
            "internal error: .* does not hold")
            << row.fault;
    }
    // Calls finish on a Writer that was given nothing, without going through write_document. An
    // empty text is not a JSON document, so this must stop as well.
    EXPECT_DEATH(
        {
            StringOutput out;
            Writer writer(out);
            writer.finish();  // no value at all
        },
        "internal error")
        << "a document of nothing";
}

}  // namespace
}  // namespace rompack::json
