// Path normalising in both syntaxes: never empty, idempotent, and never
// turning a relative path absolute or the other way; joining keeps the
// folder's root, whichever kind it is, unless the entry has its own.
#include <cstddef>
#include <cstdint>

#include "common/path.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    for (const auto syntax : {rompack::path::Syntax::posix, rompack::path::Syntax::drive_letter}) {
        const std::string once = rompack::path::normalize(text, syntax);
        FUZZ_ASSERT(!once.empty(), text);
        FUZZ_ASSERT(rompack::path::normalize(once, syntax) == once, once);
        FUZZ_ASSERT(
            rompack::path::is_absolute(once, syntax) == rompack::path::is_absolute(text, syntax),
            once);
        // The other operations take any text too; their results are normal.
        const std::string_view base = text.substr(0, cut);
        const std::string_view entry = text.substr(cut);
        const std::string joined = rompack::path::join(base, entry, syntax);
        FUZZ_ASSERT(rompack::path::normalize(joined, syntax) == joined, joined);
        // An entry without a root of its own, or from the current drive's
        // root, keeps the folder's root: a share's, a verbatim one, a drive.
        const std::string entry_root = rompack::path::root(entry, syntax);
        if (!base.empty() && (entry_root.empty() || entry_root == "\\")) {
            const std::string base_root = rompack::path::root(base, syntax);
            FUZZ_ASSERT(
                rompack::path::root(joined, syntax).compare(0, base_root.size(), base_root) == 0,
                std::string(base) + " + " + std::string(entry) + " = " + joined);
        }
        const std::string parent = rompack::path::parent(text, syntax);
        FUZZ_ASSERT(parent.empty() || rompack::path::normalize(parent, syntax) == parent, parent);
        const std::string last = rompack::path::final_component(text, syntax);
        FUZZ_ASSERT(last == rompack::path::final_component_view(text, syntax), last);
    }
    // The verbatim form of a full Windows path: a drive's or a share's in
    // "\\?\" form, anything else as it is, and never changed a second time.
    const std::string full = rompack::path::normalize(text, rompack::path::Syntax::drive_letter);
    const std::string verbatim = rompack::path::verbatim(full);
    FUZZ_ASSERT(verbatim == full || verbatim.rfind(R"(\\?\)", 0) == 0, full + " " + verbatim);
    FUZZ_ASSERT(rompack::path::verbatim(verbatim) == verbatim, verbatim);
    if (verbatim != full) {
        const bool share = full.rfind(R"(\\)", 0) == 0;
        FUZZ_ASSERT(verbatim == (share ? R"(\\?\UNC\)" + full.substr(2) : R"(\\?\)" + full),
                    full + " " + verbatim);
    }
    return 0;
}
