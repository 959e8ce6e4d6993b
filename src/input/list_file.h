#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/file_content.h"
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
// entries to its folder. Raises InputError "output file missing in {list}",
// "no input files were specified in {list}", the output name rule's message,
// "{count} entries are more than the {max} allowed" and "entries of {list}
// are not unique", in that order.
ListPlan plan_list(std::string_view list, const ListLines& lines);

// The output path, the mode and the program files of a list file.
struct ListContents {
    std::string outputfile;
    std::string modus;
    std::vector<FileContent> contents;
    std::vector<std::string> program_paths;  // each entry joined to the list's folder, in order
};

// Reads the list file, checks it as plan_list does, then for each entry in
// order applies the name rules and reads the file whole. Changes nothing on
// disk. Raises InputError with plan_list's and the name rules' messages and
// "{path} does not exist or is not a file"; SystemError when the list file or
// a program file cannot be read or the list is not valid UTF-8.
ListContents get_file_contents(std::string_view input_file_list);

}  // namespace rompack
