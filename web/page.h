#pragma once

#include <string>

// What the web page shows, as the programs give it: each call runs rompack
// or romdir as its command line would, on the files the page put in (the
// working folder is their root), and gives back one JSON object with what
// it printed and what the page needs beside it, so that the page parses no
// sentence and judges no rule of its own.
namespace rompack::page {

// The modes, as the table of modes has them: an array of objects with code,
// image_size and entries.
std::string modes();

// The most bytes of one file that a run reads whole: {"pack" (a list file's
// most; a program is read only as far as an image holds), "inspect" (the
// most of an image or a read-back that romdir reads)}. A larger file is put
// in unread (virtual_files::put_unread): the runs judge it by its size.
std::string read_limits();

// `rompack LIST`: {"status", "text" (all that it printed, standard output
// then standard error), "problems" (its message, when it failed), "image"
// and "image_name" (the image's path and file name when it was written, else
// null)}.
std::string pack(const std::string& list);

// `romdir IMAGE`, or `romdir --extract FOLDER IMAGE` when `folder` is not
// empty: {"status", "text" (as pack's), "blocks" (one character a block, as
// inspect::block_map gives them; "" for bytes of no mode), "block_entries"
// (the entry each block belongs to, 0 for none), "block_problems" (1 for a
// block that a problem is about, else 0), "blocks_free",
// "blocks_total", "programs" (for each program its entry, its name, the
// offset and length of the bytes that --extract writes of it, and the path
// of the file written, or null), "table_rows" (the lines of the table of
// programs, its heading included, after the text's first line; 0 for none),
// "list" (the list written, {"path", "name",
// "text"}, or null), "problems" (each line in which romdir says what is
// wrong, inspect::problem_lines)}.
std::string inspect(const std::string& image, const std::string& folder);

// The files at `paths` (one a line), each under the folder `folder`, as one
// zip archive of stored entries (inspect::stored_zip) written at `archive`,
// each entry named by its path below `folder`: {"status": 0} or, when a
// file cannot be read or the archive not be written, {"status": 2, "error":
// "<what> <path>: <reason>"}. For the one download of all that --extract
// wrote.
std::string archive(const std::string& paths, const std::string& folder,
                    const std::string& archive);

// Whether the file at `path` can be a list: {"text" (at most 16 MiB, with
// no NUL), "names_a_mode" (valid UTF-8, and its first line is a name that the
// output name rule takes)}.
std::string list_kind(const std::string& path);

// `romdir --json --plan LIST`: {"status", "plan" (its document, or null)}.
std::string plan(const std::string& list);

// One line of a list as it is typed: {"blank" (true when the list reader
// drops the line), "message" (rompack's message for it, or ""), "length" and
// "blocks" (of the program an entry names, when it names one; else null)}. Line 1
// (`first`) is the image's name; any other an entry, read from the list's
// folder `folder`.
std::string check_line(const std::string& line, bool first, const std::string& folder);

}  // namespace rompack::page
