// List text: bytes to lines, then every check that needs no disk. Each
// outcome is a result, one of the known input-error messages, or a decoding
// failure; nothing else may come out.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "common/error.h"
#include "fuzz_support.h"
#include "input/list_file.h"
#include "input/list_text.h"
#include "input/name_rules.h"

namespace {

// Splits the input into lines, plans the list from them, then resolves the name of each planned
// entry, checking the result of each step. A decoding failure or a refused plan ends the run,
// because the later steps need what it would have given. An exception of another type is not
// caught, so the fuzzer reports it as a crash. The path is spelled out again in the expected
// messages below, so the two must change together.
constexpr std::string_view list = "games/list.txt";

bool is_known_list_message(const std::string& m) {
    return m == "output file missing in games/list.txt" ||
           m == "no input files were specified in games/list.txt" ||
           m == "output file has to begin with one element in ['M048', 'M049']" ||
           m == "entries of games/list.txt are not unique" ||
           (m.ends_with(" allowed") && m.find(" entries are more than the ") != std::string::npos);
}

// These messages quote text that varies with the input, so only the fixed wording around it is
// compared.
bool is_known_name_message(const std::string& m) {
    return (m.starts_with("stem '") && m.ends_with("' is longer than 8 characters")) ||
           (m.starts_with("extension '") && m.ends_with("' is longer than 3 characters")) ||
           (m.starts_with("only the first 128 ascii characters are allowed, '") &&
            m.ends_with("' contains forbidden ones"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rompack::ListLines lines;
    try {
        lines = rompack::split_list_lines(bytes, list);
    } catch (const rompack::SystemError& error) {
        FUZZ_ASSERT(error.message().starts_with("games/list.txt:") &&
                        error.message().ends_with(": not valid UTF-8"),
                    error.message());
        return 0;
    }
    FUZZ_ASSERT(lines.kept.size() == lines.count, "a line was not kept");
    // Keeping fewer changes neither the count nor the first lines.
    const rompack::ListLines first = rompack::split_list_lines(bytes, list, 3);
    FUZZ_ASSERT(first.count == lines.count, "the count depends on what is kept");
    // With five lines the count stays 5 and three are kept; with two lines both are kept.
    FUZZ_ASSERT(first.kept.size() == std::min<std::size_t>(3, lines.count), "kept too many");
    // Reads as many lines from the full result as the short one holds; the size checks above
    // ensure they exist.
    FUZZ_ASSERT(std::equal(first.kept.begin(), first.kept.end(), lines.kept.begin()),
                "the first lines depend on what is kept");
    for (const std::string_view line : lines.kept) {
        FUZZ_ASSERT(!line.empty(), "an empty line was kept");
        FUZZ_ASSERT(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos,
                    line);
    }
    rompack::ListPlan plan;
    try {
        plan = rompack::plan_list(list, lines);
    } catch (const rompack::InputError& error) {
        FUZZ_ASSERT(is_known_list_message(error.message()), error.message());
        return 0;
    }
    FUZZ_ASSERT(plan.modus == "M048" || plan.modus == "M049", plan.modus);
    FUZZ_ASSERT(plan.outputfile.ends_with(".ROM"), plan.outputfile);
    // One line names the output and the others are entries: three lines give two.
    FUZZ_ASSERT(plan.entry_paths.size() == lines.count - 1, "entry count");
    for (const std::string& entry : plan.entry_paths) {
        // The try sits inside the loop so that a refused name does not stop the entries after it
        // from being checked.
        try {
            const std::string name = rompack::resolve_name(entry);
            FUZZ_ASSERT(rompack::is_ascii(name), name);
        } catch (const rompack::InputError& error) {
            FUZZ_ASSERT(is_known_name_message(error.message()), error.message());
        }
    }
    return 0;
}
