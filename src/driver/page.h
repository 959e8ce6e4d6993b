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

// `rompack LIST`: {"status", "text" (all that it printed, standard output
// then standard error), "problems" (its message, when it failed), "image"
// and "image_name" (the image's path and file name when it was written, else
// null)}.
std::string pack(const std::string& list);

// `romdir IMAGE`, or `romdir --extract FOLDER IMAGE` when `folder` is not
// empty: {"status", "text" (as pack's), "blocks" (one character a block, as
// inspect::block_map gives them; "" for bytes of no mode), "block_entries"
// (the entry each block belongs to, 0 for none), "blocks_free",
// "blocks_total", "programs" (for each program its entry, its name, the
// offset and length of the bytes that --extract writes of it, and the path
// of the file written, or null), "list" (the list written, {"path", "name",
// "text"}, or null), "problems" (each line in which romdir says what is
// wrong, inspect::problem_lines)}.
std::string inspect(const std::string& image, const std::string& folder);

// Whether the file at `path` can be a list: {"text" (at most 16 MiB, with
// no NUL), "names_a_mode" (valid UTF-8, and its first line is a name that the
// output name rule takes)}.
std::string list_kind(const std::string& path);

// One line of a list as it is typed: {"blank" (true when the list reader
// drops the line), "message" (rompack's message for it, or "")}. Line 1
// (`first`) is the image's name; any other an entry, read from the list's
// folder `folder`.
std::string check_line(const std::string& line, bool first, const std::string& folder);

}  // namespace rompack::page
