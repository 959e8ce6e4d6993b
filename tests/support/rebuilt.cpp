/*
 * Takes a rebuild through a full round trip: its programs and list are written to a folder, read
 * back and built into an image, which is then compared with the original. Failures travel as text,
 * where an empty string means success, so a test can print what went wrong. A separate pair of
 * checks starts from a built job instead, and allows for a last program whose zero padding the
 * directory cannot tell from content.
 */
#include "support/rebuilt.h"

#include <algorithm>
#include <array>

#include "common/error.h"
#include "common/path.h"
#include "common/same_bytes.h"
#include "files/file_system.h"
#include "image/build_image.h"
#include "input/list_file.h"

namespace rompack::testing {

// The folders and lengths of the rebuild are indexed like the report's programs, so each must have
// an entry for every program, and offset plus length must lie within the image. On any refusal
// bytes stays empty and free_blocks 0; files already written are left in the folder.
Rebuilt rebuild_with_rompack(const inspect::ImageReport& report,
                             std::span<const std::uint8_t> image, const inspect::Rebuild& rebuild,
                             const std::string& folder) {
    Rebuilt rebuilt;
    // The files as romdir extracts them, through the file layer: each
    // program's bytes of the rebuild's length, and the list.
    if (Outcome failure = file_system::create_folders(folder).failure) {
        rebuilt.refusal = failure->message;
        return rebuilt;
    }
    // Puts a failure's message in the refusal itself, so callers just return when it gives false.
    const auto write = [&](const std::string& name, ByteView bytes) {
        const std::array<ByteView, 1> pieces{bytes};
        file_system::WriteOutcome written =
            file_system::write_file_whole(path::join(folder, name), pieces, true);
        if (written.failure) {
            rebuilt.refusal = written.failure->message;
        }
        return !written.failure;
    };
    for (std::size_t k = 0; k < report.programs.size(); ++k) {
        const inspect::ProgramEntry& program = report.programs[k];
        // A twin in its own folder.
        const std::string& twin = rebuild.folders[k];
        // An empty folder name means that the program needs no subfolder.
        if (!twin.empty()) {
            if (Outcome failure = file_system::create_folders(path::join(folder, twin)).failure) {
                rebuilt.refusal = failure->message;
                return rebuilt;
            }
        }
        if (!write(path::join(twin, program.name),
                   image.subspan(static_cast<std::size_t>(program.offset),
                                 static_cast<std::size_t>(rebuild.lengths[k])))) {
            return rebuilt;
        }
    }
    const auto* text = reinterpret_cast<const std::uint8_t*>(rebuild.list_text.data());
    if (!write(rebuild.list_name, {text, rebuild.list_text.size()})) {
        return rebuilt;
    }
    // Then rompack's own reader and builder on the list.
    try {
        ListContents list = get_file_contents(path::join(folder, rebuild.list_name));
        const BuiltImage built =
            build_image(list.modus, std::move(list.contents), list.unread_lengths)
                .value_or_throw<InputError>();
        rebuilt.bytes = built.bytes();
        rebuilt.free_blocks = built.free_blocks;
    } catch (const InputError& error) {
        rebuilt.refusal = error.message();
    } catch (const SystemError& error) {
        rebuilt.refusal = error.message();
    }
    return rebuilt;
}

std::string longer_than_it_went_in(const inspect::Rebuild& rebuild, const BuiltImage& built,
                                   const std::string& modus) {
    // A differing count shows that the padded job gives the same bytes. The job must have placed
    // at least one program, as the last one is looked at there.
    const bool padded = free_blocks_as_read(built, modus) != built.free_blocks;
    for (std::size_t k = 0; k < built.placed.size(); ++k) {
        // The last one, where the image is also that of it padded to a whole
        // block, is read as padded.
        if (padded && k + 1 == built.placed.size()) {
            continue;
        }
        // Lengths are compared in placed order, not in the order of the list. A shorter length
        // passes.
        if (rebuild.lengths[k] > built.placed[k].content.size()) {
            return "entry " + std::to_string(k + 1) + " comes back with " +
                   std::to_string(rebuild.lengths[k]) + " bytes, of " +
                   std::to_string(built.placed[k].content.size());
        }
    }
    return "";
}

std::string check_rebuild(const inspect::ImageReport& report, std::span<const std::uint8_t> image,
                          const inspect::Rebuild& rebuild, std::int64_t free_blocks,
                          const std::string& folder) {
    const Rebuilt rebuilt = rebuild_with_rompack(report, image, rebuild, folder);
    // Checked first, since a refused rebuild has no bytes to compare.
    if (!rebuilt.refusal.empty()) {
        return "rompack refuses the list: " + rebuilt.refusal;
    }
    const std::size_t same = same_prefix(rebuilt.bytes, image);
    // Testing both sizes also catches an image that is merely the beginning of the other.
    if (same != rebuilt.bytes.size() || same != image.size()) {
        return "the rebuilt image differs at offset " + std::to_string(same);
    }
    if (rebuilt.free_blocks != free_blocks) {
        return "rompack reports " + std::to_string(rebuilt.free_blocks) + " free blocks, not " +
               std::to_string(free_blocks);
    }
    return "";
}

std::int64_t free_blocks_as_read(const BuiltImage& built, const std::string& modus) {
    // A copy, so that padding and placing anew leave the built job as it was.
    std::vector<FileContent> padded = built.placed;
    Bytes& last = padded.back().content;
    const std::size_t whole = (last.size() + 4095) / 4096 * 4096;
    // Goes on only when the length and its whole block round up to the same number of 128-byte
    // sectors. 3969 gives 4096 both ways; 3968 is 31 full sectors and stops here, as do 4096 and
    // 0, which are whole already.
    if (whole == last.size() || (last.size() + 127) / 128 * 128 != whole) {
        return built.free_blocks;  // the directory tells this length from the padded one
    }
    last.resize(whole, 0);
    for (FileContent& file : padded) {
        // build_image is to place the files afresh, so the sectors of the first placement are
        // cleared.
        file.starting_sector = unplaced_sector;
    }
    try {
        const BuiltImage other = build_image(modus, std::move(padded)).value_or_throw<InputError>();
        // Padding may change the placement, so the other count holds only if the images are equal
        // byte for byte. A padded job that is refused leaves the built count standing.
        return other.bytes() == built.bytes() ? other.free_blocks : built.free_blocks;
    } catch (const InputError&) {
        return built.free_blocks;
    }
}

}  // namespace rompack::testing
