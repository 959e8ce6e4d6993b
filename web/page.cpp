/*
 * Gives the web page its functions, which answer with JSON text. run works a whole command line
 * against the files in memory and finds what it wrote by comparing the tree's file numbers before
 * and after; plan goes through run with a list put into the tree for that time. check_line and
 * list_kind call the list reader's steps directly inside said_by, which turns what they raise into
 * a status and a text. The tree is shared by these calls, so files written by one are there for
 * the next.
 */
#include "page.h"

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "common/json.h"
#include "common/path.h"
#include "driver/program.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "files/file_system.h"
#include "image/fit.h"
#include "input/config.h"
#include "input/list_file.h"
#include "input/list_text.h"
#include "input/output_name.h"
#include "inspect/block_map.h"
#include "inspect/image_check.h"
#include "inspect/zip_archive.h"
#include "platform/web/virtual_files.h"

namespace rompack::page {

namespace {

// One JSON object, as the page reads it.
template <typename Fill>
std::string object(Fill&& fill) {
    StringOutput out;
    json::write_document(out, [&](json::Value& value) { value.object(fill); });
    std::string text = out.take();
    text.pop_back();  // the document's newline
    return text;
}

// The files that were written since `before` was taken, in the order they
// were written: a file made anew gets a number larger than any before it.
std::vector<std::string> written_since(const std::vector<virtual_files::NumberedFile>& before) {
    std::map<std::string, std::uint64_t> was;
    for (const virtual_files::NumberedFile& file : before) {
        was[file.path] = file.number;
    }
    std::vector<virtual_files::NumberedFile> made;
    for (virtual_files::NumberedFile& file : virtual_files::numbered_files()) {
        const auto found = was.find(file.path);
        // A path not there before is new, and a known path with another number was written over. A
        // file the run deleted is not reported, since only the files there now are gone through.
        if (found == was.end() || found->second != file.number) {
            made.push_back(std::move(file));
        }
    }
    std::sort(made.begin(), made.end(),
              [](const auto& a, const auto& b) { return a.number < b.number; });
    std::vector<std::string> paths;
    for (virtual_files::NumberedFile& file : made) {
        paths.push_back(std::move(file.path));
    }
    return paths;
}

// What `body` says, run as the program `program` ends any run, on outputs of
// its own: its status, and what it printed (standard output, then error),
// which is the message of what it raised.
struct Said {
    int status = 0;
    std::string text;
};

// run_on_streams makes a status and a message of what body raises, so body ends at that point and
// the caller keeps only what it had set before. One trailing newline is taken off, so that the
// text can stand as a message in JSON.
Said said_by(std::string_view program, const std::function<void()>& body) {
    StringOutput out;
    StringOutput err;
    const int status = run_on_streams(
        program, [] { return std::vector<std::string>{}; },
        [&](const std::vector<std::string>&, Output&, Output&) {
            body();
            return 0;
        },
        out, err);
    std::string text = out.str() + err.str();
    if (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return {status, std::move(text)};
}

}  // namespace

// Whatever does not begin with "rompack" is run as romdir, an empty command line included. args is
// handed on whole, with the program's name at its front.
std::string run(const std::vector<std::string>& args) {
    const bool packs = !args.empty() && args.front() == "rompack";
    const std::vector<virtual_files::NumberedFile> before = virtual_files::numbered_files();
    StringOutput out;
    StringOutput err;
    const int status = run_on_streams(
        packs ? "rompack" : "romdir", [&] { return args; }, packs ? run_rompack : run_romdir, out,
        err);
    const std::vector<std::string> written = written_since(before);
    return object([&](json::Object& result) {
        result.field("status", status).field("stdout", out.str()).field("stderr", err.str());
        result.member("written").array(json::on_the_line, [&](json::Array& paths) {
            for (const std::string& path : written) {
                paths.add(path);
            }
        });
    });
}

// romdir reads a list from a path, so the text is put into the tree for one run. It goes into
// folder because a list's entries are looked up from the list's own folder.
std::string plan(const std::string& text, const std::string& folder) {
    const std::string below = folder.empty() ? "" : folder + "/";
    std::string list = below + ".plan.txt";
    // Counts up while get finds bytes under the name: .plan.txt, then .plan-1.txt, then
    // .plan-2.txt.
    for (int k = 1; virtual_files::get(list); ++k) {
        list = below + ".plan-" + std::to_string(k) + ".txt";
    }
    // Where no file can be put (a file in the folder's place), romdir says why.
    const bool put = virtual_files::put(list, Bytes(text.begin(), text.end()));
    // The list is put before run takes its record of the tree, so it does not show up under
    // "written".
    std::string planned = run({"romdir", "--json", "--plan", list});
    if (put) {
        virtual_files::remove(list);
    }
    return planned;
}

std::string modes() {
    StringOutput out;
    // The document is an array, which object() cannot make, so its steps are repeated here, the
    // dropped newline included. rompack:: is needed below because this function's own name hides
    // the table.
    json::write_document(out, [](json::Value& value) {
        value.array(json::on_the_line, [](json::Array& all) {
            for (const Mode& mode : rompack::modes) {
                all.item().object([&](json::Object& object) {
                    object.field("code", mode.code)
                        .field("image_size", mode.final_file_size)
                        .field("entries", mode.max_number_of_files);
                });
            }
        });
    });
    std::string text = out.take();
    text.pop_back();
    return text;
}

std::string read_limits() {
    return object([](json::Object& limits) {
        limits.field("pack", largest_list_file).field("inspect", inspect::largest_records_read);
    });
}

std::string block_kinds() {
    return object([](json::Object& kinds) {
        for (const inspect::BlockKind kind : inspect::block_kinds) {
            kinds.field(inspect::kind_word(kind), inspect::kind_words(kind));
        }
    });
}

// A line that breaks its rule leaves length and modus empty, as the raise comes before the
// assignment, and they come out as null. A blank line returns early with status 0, so its message
// is empty.
std::string check_line(const std::string& line, bool first, const std::string& folder) {
    // The list reader's own steps: the line as it keeps it (a blank one it
    // drops), the output name rule for the first, each entry as it reads one.
    bool blank = false;
    std::optional<std::uint64_t> length;
    std::optional<std::string> modus;
    const Said said = said_by("rompack", [&] {
        const ListLines lines = split_list_lines(line, "line");
        blank = lines.count == 0;
        if (blank) {
            return;
        }
        if (first) {
            modus = get_modus_and_updated_outputfile(lines.kept[0]).modus;
        } else {
            length = read_entry(path::join(folder, lines.kept[0]), 0).file.size;
        }
    });
    // Blocks are counted by the first mode's config, whatever mode the list names: 20000 bytes
    // give 5.
    const ModeConfig config = get_config(rompack::modes.front().code);
    return object([&](json::Object& result) {
        result.field("blank", blank)
            .field("message", said.status == 0 ? "" : said.text)
            .field("length", length)
            .field("blocks", length ? std::optional(blocks_taken(config, *length)) : std::nullopt)
            .field("mode", modus);
    });
}

std::string list_kind(const std::string& path) {
    // Both flags live outside the body so that what was found before a raise is kept: a file that
    // is not UTF-8 ends with text true and names_a_mode false.
    bool text = false;
    bool names_a_mode = false;
    // What fails to be read, to decode or to name a mode says so by raising,
    // which is all that is kept of it.
    said_by("rompack", [&] {
        const std::optional<file_system::FileRead> read =
            file_system::read_file(path, "cannot read list file", largest_list_file);
        // read is empty when the file is over the limit, and a zero byte marks the content as
        // binary; both leave the two flags false.
        if (!read || std::find(read->bytes.begin(), read->bytes.end(), 0) != read->bytes.end()) {
            return;
        }
        // Text in any encoding: rompack says so when it is not UTF-8.
        text = true;
        const std::string_view view(reinterpret_cast<const char*>(read->bytes.data()),
                                    read->bytes.size());
        const ListLines lines = split_list_lines(view, path, 1);
        if (!lines.kept.empty()) {
            // Called for its raise alone: the flag after it is reached only when the name holds a
            // mode.
            get_modus_and_updated_outputfile(lines.kept.front());
            names_a_mode = true;
        }
    });
    return object([&](json::Object& result) {
        result.field("text", text).field("names_a_mode", names_a_mode);
    });
}

// The first path that cannot be read ends the call before anything is written.
std::string archive(const std::vector<std::string>& paths, const std::string& folder,
                    const std::string& archive) {
    const auto failed = [](const std::string& error) {
        return object(
            [&](json::Object& result) { result.field("status", 2).field("error", error); });
    };
    std::vector<Bytes> contents;
    std::vector<inspect::ArchiveEntry> entries;
    const std::string below = folder.empty() ? "" : folder + "/";
    for (const std::string& path : paths) {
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
        // With folder "out", out/HELLO.COM is stored as HELLO.COM. A path outside the folder keeps
        // its whole name, and so does each path when folder is empty.
        entries.push_back({path.starts_with(below) ? path.substr(below.size()) : path, {}});
    }
    // Entries only view the bytes that contents owns, so they are tied to them once contents has
    // stopped growing.
    for (std::size_t k = 0; k < entries.size(); ++k) {
        entries[k].bytes = contents[k];
    }
    const Bytes zip = inspect::stored_zip(entries);
    const ByteView pieces[] = {zip};
    const file_system::WriteOutcome written = file_system::write_file_whole(archive, pieces, true);
    if (written.failure) {
        return failed("cannot write " + archive + ": " + written.failure->message);
    }
    return object([](json::Object& result) { result.field("status", 0); });
}

}  // namespace rompack::page
