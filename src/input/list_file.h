#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_content.h"
#include "files/file_system.h"
#include "input/list_text.h"

namespace rompack {

// What a list file asks for before any program file is touched: the image's
// path, the mode, and each entry joined to the list file's folder, in list order.
struct ListPlan {
    std::string outputfile;
    std::string modus;
    std::vector<std::string> entry_paths;
};

// Checks the lines of the list file `list` (already trimmed, blank ones
// dropped; at least the first 1 + largest_number_of_files kept) and joins the
// entries to its folder. Raises InputError when the list has no line, or the
// output line alone, when the output name rule refuses the first line, when
// there are more entries than the mode allows, or when two entries are the
// same text: checked in that order. With `any_count`, any number of entries
// is taken (and then all must have been kept).
ListPlan plan_list(std::string_view list, const ListLines& lines, bool any_count = false);

// The most bytes a list file may have: far more than any list needs (65
// lines of the longest paths), and few enough that reading an endless stream
// as a list ends at once.
inline constexpr std::uint64_t largest_list_file = 16 * 1024 * 1024;

// The output path, the mode and the program files of a list file.
struct ListContents {
    std::string outputfile;
    std::string modus;
    // The program files in list order, each read whole; when their bytes
    // alone are more than an image holds, only those before that point.
    std::vector<FileContent> contents;
    std::vector<std::string> program_paths;  // each entry joined to the list's folder, in order
    // The lengths of the program files after that point, which were not
    // read: they cannot fit, and their sizes are all the size check needs.
    std::vector<std::uint64_t> unread_lengths;
    // Which file the list is, when it is one on the disk, and which file
    // each program is, in list order: what the run must not write to.
    std::optional<file_system::FileIdentity> list_identity;
    std::vector<file_system::FileIdentity> program_identities;
};

// Reads the list file, checks it as plan_list does, then for each entry in
// order applies the name rules and reads the file whole, until the programs'
// bytes are more than an image of the mode holds; the later ones are only
// checked and sized. Changes nothing on disk. Raises InputError as plan_list
// and the name rules do, and when an entry is not an existing regular file;
// SystemError when the list file or a program file cannot be read, when the
// list is not valid UTF-8, and when it is larger than largest_list_file
// (which is read no further).
ListContents get_file_contents(std::string_view input_file_list);

// One program of a list as a plan sees it: its path, the name the image
// would hold, its size.
struct ListedProgram {
    std::string path;
    std::string name;
    std::uint64_t length = 0;
};

// What a list asks for, by the programs' sizes alone: for romdir --plan.
struct ListSizes {
    std::string outputfile;
    std::string modus;
    std::vector<ListedProgram> programs;  // in list order
};

// One entry of a list as the list reader takes it: the name the image holds,
// and the program file.
struct ListEntry {
    std::string name;
    file_system::RegularFile file;
};

// The list reader's step for one entry, `entry_path` (its line joined to the
// list's folder): the name rules (resolve_name), then the program file,
// read whole when it has at most `read_at_most` bytes (0: sized alone).
// Raises InputError as the name rules do, and "<path> does not exist or is
// not a file"; SystemError when the file cannot be looked at or read. Every
// reader of a list takes its entries through this, the page's editor too.
ListEntry read_entry(const std::string& entry_path, std::uint64_t read_at_most);

// The most entries of a list that a plan sizes: a list of more is only judged.
inline constexpr std::size_t largest_planned_list = 4096;

// The list file read and checked as get_file_contents does, but for the
// number of entries, which may be any up to largest_planned_list, and each
// program's size taken from the file system, none of its bytes read.
// Raises as get_file_contents does, and InputError for more entries than
// largest_planned_list.
ListSizes get_file_sizes(std::string_view input_file_list);

}  // namespace rompack
