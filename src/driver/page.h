#pragma once

#include <string>

// What the web page shows, as the programs give it: each call runs rompack
// or romdir as its command line would, on the files the page put in (the
// working folder is their root), and gives back one JSON object with what
// it printed and what the page needs beside it, so that the page parses no
// sentence and judges no rule of its own.
namespace rompack::page {

// The modes, as the table of modes has them: an array of objects with code,
// image_size and entries. Raises std::bad_alloc.
std::string modes();

// `rompack LIST`: {"status", "text" (all that it printed, standard output
// then standard error), "image" and "image_name" (the image's path and file
// name when it was written, else null)}. Raises std::bad_alloc.
std::string pack(const std::string& list);

// `romdir IMAGE`, or `romdir --extract FOLDER IMAGE` when `folder` is not
// empty: {"status", "text" (as pack's), "blocks" (one character a block:
// P program, z zero fill, . free, D directory; "" for bytes of no mode),
// "blocks_free", "blocks_total", "programs" (for each program its entry, its
// name, and the path of the file written, or null), "list" (the list
// written, {"path", "name", "text"}, or null)}. Raises std::bad_alloc.
std::string inspect(const std::string& image, const std::string& folder);

// One line of a list as it is typed: {"blank" (true when the list reader
// drops the line), "message" (rompack's message for it, or "")}. Line 1
// (`first`) is the image's name; any other an entry, read from the list's
// folder `folder`. Raises std::bad_alloc.
std::string check_line(const std::string& line, bool first, const std::string& folder);

}  // namespace rompack::page
