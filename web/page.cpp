#include "driver/page.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "common/path.h"
#include "driver/plan.h"
#include "driver/program.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "files/file_system.h"
#include "image/fit.h"
#include "input/config.h"
#include "input/list_file.h"
#include "input/list_text.h"
#include "input/name_rules.h"
#include "input/output_name.h"
#include "inspect/block_map.h"
#include "inspect/image_check.h"
#include "inspect/inspection.h"
#include "inspect/listing.h"
#include "inspect/zip_archive.h"

namespace rompack::page {

namespace {

using inspect::json_string;

// What a run printed, as the page shows it: standard output, then standard error.
struct Printed {
    int status = 0;
    std::string text;
};

Printed run(std::string_view program, const std::vector<std::string>& args, const Program& body) {
    StringOutput out;
    StringOutput err;
    const int status = run_on_streams(
        program, [&] { return args; }, body, out, err);
    return {status, out.str() + err.str()};
}

std::string json_or_null(const std::optional<std::string>& text) {
    return text ? json_string(*text) : "null";
}

// The programs of a listing, each with the bytes --extract writes of it (as
// its inspection planned them) and the file that was written for it.
std::string programs_of(const inspect::ImageListing& listing) {
    const inspect::Inspection& inspection = listing.inspection;
    std::string json = "[";
    for (std::size_t k = 0; k < inspection.report.programs.size(); ++k) {
        const inspect::ProgramEntry& program = inspection.report.programs[k];
        std::optional<std::string> written;
        if (listing.extraction) {
            for (const inspect::WrittenFile& file : listing.extraction->written) {
                if (file.entry == program.index) {
                    written = file.path;
                }
            }
        }
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        if (inspection.plan) {
            for (const inspect::ProgramFile& file : inspection.plan->programs) {
                if (file.entry == program.index) {
                    offset = file.offset;
                    length = file.length;
                }
            }
        }
        json += std::string(json.size() > 1 ? ", " : "") +
                "{\"entry\": " + std::to_string(program.index) +
                ", \"name\": " + json_string(program.name) +
                ", \"offset\": " + std::to_string(offset) +
                ", \"length\": " + std::to_string(length) + ", \"path\": " + json_or_null(written) +
                "}";
    }
    return json + "]";
}

// The list file that an extraction wrote, with its text (the rebuild's), or null.
std::string list_of(const inspect::ImageListing& listing) {
    if (!listing.extraction) {
        return "null";
    }
    for (const inspect::WrittenFile& file : listing.extraction->written) {
        if (file.entry == 0) {
            return "{\"path\": " + json_string(file.path) +
                   ", \"name\": " + json_string(path::final_component(file.path)) +
                   ", \"text\": " + json_string(listing.inspection.plan->rebuild.list_text) + "}";
        }
    }
    return "null";
}

// The lines of the listing's table of programs, its heading included, which
// stand after the listing's first line: 0 for none.
std::size_t table_rows(const std::optional<inspect::ImageListing>& found) {
    if (!found || found->failure || found->inspection.report.programs.empty()) {
        return 0;
    }
    return found->inspection.report.programs.size() + 1;
}

}  // namespace

std::string modes() {
    std::string json = "[";
    for (const Mode& mode : rompack::modes) {
        json += std::string(json.size() > 1 ? ", " : "") + "{\"code\": " + json_string(mode.code) +
                ", \"image_size\": " + std::to_string(mode.final_file_size) +
                ", \"entries\": " + std::to_string(mode.max_number_of_files) + "}";
    }
    return json + "]";
}

std::string read_limits() {
    return "{\"pack\": " + std::to_string(largest_list_file) +
           ", \"inspect\": " + std::to_string(inspect::largest_read) + "}";
}

std::string pack(const std::string& list) {
    std::optional<std::string> image;
    const Printed printed = run("rompack", {"rompack", list},
                                [&](const std::vector<std::string>&, Output& out, Output&) {
                                    Packed packed = rompack::pack(list);
                                    out << packed.report;
                                    image = std::move(packed.outputfile);
                                    return 0;
                                });
    if (printed.status != 0) {
        image.reset();
    }
    // rompack says what is wrong in one line, its message.
    const std::string problems =
        printed.status == 0 ? "" : json_string(printed.text.substr(0, printed.text.find('\n')));
    return "{\"status\": " + std::to_string(printed.status) +
           ", \"text\": " + json_string(printed.text) + ", \"problems\": [" + problems + "]" +
           ", \"image\": " + json_or_null(image) + ", \"image_name\": " +
           json_or_null(image ? std::optional(path::final_component(*image)) : std::nullopt) + "}";
}

std::string inspect(const std::string& image, const std::string& folder) {
    std::vector<std::string> args{"romdir"};
    if (!folder.empty()) {
        args.insert(args.end(), {"--extract", folder});
    }
    args.push_back(image);
    std::optional<inspect::ImageListing> found;
    const Printed printed =
        run("romdir", args, [&](const std::vector<std::string>&, Output& out, Output& err) {
            RomdirOptions options;
            options.images = {image};
            if (!folder.empty()) {
                options.extract = folder;
            }
            RomdirRun ran = inspect_images(
                options, err,
                [&](const inspect::ImageListing& listing) {
                    if (!listing.failure) {
                        out << inspect::text_listing(listing);
                    }
                },
                true);
            found = std::move(ran.listings.front());
            return ran.status;
        });
    const inspect::Inspection none;
    const inspect::Inspection& inspection = found ? found->inspection : none;
    // The map as romdir --map draws it: each block's kind, entry and problem.
    std::string kinds;
    std::string entries;
    std::string problems;
    for (const inspect::MapBlock& block : inspection.blocks) {
        kinds += inspect::kind_letter(block.kind);
        entries += (entries.empty() ? "" : ", ") + std::to_string(block.entry);
        problems += (problems.empty() ? "" : ", ") + std::string(block.problem ? "1" : "0");
    }
    return "{\"status\": " + std::to_string(printed.status) +
           ", \"text\": " + json_string(printed.text) + ", \"blocks\": " + json_string(kinds) +
           ", \"block_entries\": [" + entries + "], \"block_problems\": [" + problems +
           "], \"blocks_free\": " + std::to_string(inspection.report.blocks_free) +
           ", \"blocks_total\": " + std::to_string(inspection.report.blocks_total) +
           ", \"programs\": " + (found ? programs_of(*found) : "[]") +
           ", \"table_rows\": " + std::to_string(table_rows(found)) +
           ", \"list\": " + (found ? list_of(*found) : "null") + ", \"problems\": [" +
           (found ? inspect::json_items(inspect::problem_lines(*found)) : "") + "]}";
}

std::string list_kind(const std::string& path) {
    bool text = false;
    bool names_a_mode = false;
    // What fails to be read, to decode or to name a mode says so by raising.
    run("rompack", {}, [&](const std::vector<std::string>&, Output&, Output&) {
        const std::optional<file_system::FileRead> read =
            file_system::read_file(path, "cannot read list file", largest_list_file);
        if (!read || std::find(read->bytes.begin(), read->bytes.end(), 0) != read->bytes.end()) {
            return 0;
        }
        // Text in any encoding: rompack says so when it is not UTF-8.
        text = true;
        const std::string_view view(reinterpret_cast<const char*>(read->bytes.data()),
                                    read->bytes.size());
        const ListLines lines = split_list_lines(view, path, 1);
        if (!lines.kept.empty()) {
            get_modus_and_updated_outputfile(lines.kept.front());
            names_a_mode = true;
        }
        return 0;
    });
    return std::string("{\"text\": ") + (text ? "true" : "false") +
           ", \"names_a_mode\": " + (names_a_mode ? "true" : "false") + "}";
}

std::string check_line(const std::string& line, bool first, const std::string& folder) {
    // The list reader's rule for a blank line, which drops it.
    bool blank = false;
    std::optional<std::uint64_t> length;
    const Printed printed =
        run("rompack", {}, [&](const std::vector<std::string>&, Output&, Output&) {
            const ListLines lines = split_list_lines(line, "line");
            blank = lines.count == 0;
            if (blank) {
                return 0;
            }
            if (first) {
                get_modus_and_updated_outputfile(line);
            } else {
                // The list reader keeps the line without its trailing white space.
                const std::string entry = path::join(folder, lines.kept[0]);
                resolve_name(entry);
                length = program_file_size(entry);
            }
            return 0;
        });
    std::string message = printed.status == 0 ? "" : printed.text;
    if (!message.empty() && message.back() == '\n') {
        message.pop_back();
    }
    const std::string blocks =
        length ? std::to_string(blocks_taken(get_config(rompack::modes.front().code), *length))
               : "null";
    return std::string("{\"blank\": ") + (blank ? "true" : "false") +
           ", \"message\": " + json_string(message) +
           ", \"length\": " + (length ? std::to_string(*length) : "null") +
           ", \"blocks\": " + blocks + "}";
}

std::string plan(const std::string& list) {
    StringOutput out;
    StringOutput err;
    const int status = run_on_streams(
        "romdir",
        [&] {
            return std::vector<std::string>{"romdir", "--json", "--plan", list};
        },
        [&](const std::vector<std::string>&, Output& o, Output& e) {
            return plan_list_file(list, true, o, e);
        },
        out, err);
    return "{\"status\": " + std::to_string(status) +
           ", \"plan\": " + (out.str().empty() ? std::string("null") : out.str()) + "}";
}

std::string archive(const std::string& paths, const std::string& folder,
                    const std::string& archive) {
    const auto failed = [](const std::string& error) {
        return "{\"status\": 2, \"error\": " + json_string(error) + "}";
    };
    std::vector<Bytes> contents;
    std::vector<inspect::ArchiveEntry> entries;
    const std::string below = folder.empty() ? "" : folder + "/";
    for (std::size_t at = 0; at < paths.size();) {
        std::size_t end = paths.find('\n', at);
        end = end == std::string::npos ? paths.size() : end;
        const std::string path = paths.substr(at, end - at);
        at = end + 1;
        try {
            std::optional<file_system::FileRead> read =
                file_system::read_file(path, "cannot read", inspect::largest_archive);
            if (!read) {
                return failed("cannot read " + path + ": it is larger than an archive holds");
            }
            contents.push_back(std::move(read->bytes));
        } catch (const SystemError& error) {
            return failed(error.message());
        }
        entries.push_back({path.starts_with(below) ? path.substr(below.size()) : path, {}});
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        entries[k].bytes = contents[k];
    }
    const Bytes zip = inspect::stored_zip(entries);
    const ByteView pieces[] = {zip};
    const file_system::WriteOutcome written = file_system::write_file_whole(archive, pieces, true);
    if (written.failure) {
        return failed("cannot write " + archive + ": " + written.failure->message);
    }
    return "{\"status\": 0}";
}

}  // namespace rompack::page
