#pragma once

#include <string>
#include <vector>

// What the web page asks of the core: rompack and romdir run from their
// command lines on the page's files (the tree of virtual_files.h, whose root
// is the working folder), and the few things the page needs besides, which
// no command line gives. Each call gives back one JSON object, so that the
// page parses no sentence and judges no rule of its own: what it shows of an
// image, its mode, its blocks and its programs, it reads from romdir's own
// document.
namespace rompack::page {

// Runs the command line `args`, the program's name first ("rompack" or
// "romdir"), as the program's main() runs it: {"status", "stdout", "stderr",
// "written" (the paths of the files the run wrote, in the order it wrote
// them)}.
std::string run(const std::vector<std::string>& args);

// `romdir --json --plan` of the list `text` as if it were a file in the
// folder `folder`, as run gives it: the text is put in under a name that no
// file of the folder has, and taken out again.
std::string plan(const std::string& text, const std::string& folder);

// The modes, as the table of modes has them: an array of objects with code,
// image_size and entries.
std::string modes();

// The most bytes of one file that a run reads whole: {"pack" (a list file's
// most; a program is read only as far as an image holds), "inspect" (the
// most of a file that romdir reads as an image: of one saved as records, which
// take more bytes than those they describe)}. A larger file is put
// in unread (virtual_files::put_unread): the runs judge it by its size.
std::string read_limits();

// The kinds of a block of romdir --map --json, each with the words of the
// map's key: {"program": "a program's bytes", ...}.
std::string block_kinds();

// One line of a list as it is typed, checked by the list reader's own steps:
// {"blank" (true when the reader drops the line), "message" (rompack's
// message for it, or ""), "length" and "blocks" (of the program an entry
// names, when it names one; else null), "mode" (the mode that line 1 names,
// else null)}. Line 1 (`first`) is the image's name; any other an entry,
// read from the list's folder `folder`.
std::string check_line(const std::string& line, bool first, const std::string& folder);

// Whether the file at `path` can be a list: {"text" (at most 16 MiB, with no
// NUL), "names_a_mode" (valid UTF-8, and its first line is a name that the
// output name rule takes)}.
std::string list_kind(const std::string& path);

// The files at `paths`, each under the folder `folder`, as one zip archive
// of stored entries (inspect::stored_zip) written at `archive`, each entry
// named by its path below `folder`: {"status": 0} or, when a file cannot be
// read or the archive not be written, {"status": 2, "error": "<what> <path>:
// <reason>"}. For the one download of all that --extract wrote.
std::string archive(const std::vector<std::string>& paths, const std::string& folder,
                    const std::string& archive);

}  // namespace rompack::page
