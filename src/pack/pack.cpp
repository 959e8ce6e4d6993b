#include "pack/pack.h"

#include <utility>

#include "common/error.h"
#include "files/file_system.h"
#include "image/build_image.h"
#include "input/list_file.h"

namespace rompack {

namespace {

// Why standard output must not be written in this run, or nothing: when it
// is a file that the run reads, the report would be written into one of its
// inputs, and when it is the image, into the file that the new image
// replaces, where nobody reads it.
Outcome standard_output_refusal(const std::string& list_file, const ListContents& list,
                                const file_system::FileAt& output) {
    if (!output || !*output) {
        return {};  // not a file on the disk, or one the system cannot tell
    }
    const auto input = [](const std::string& path) {
        return Failure{"standard output is " + path + ", one of this run's inputs"};
    };
    if (list.list_identity == **output) {
        return input(list_file);
    }
    for (std::size_t k = 0; k < list.program_identities.size(); ++k) {
        if (list.program_identities[k] == **output) {
            return input(list.program_paths[k]);
        }
    }
    if (const file_system::FileAt image = file_system::file_at(list.outputfile);
        image && *image && **image == **output) {
        return Failure{"standard output is " + list.outputfile + ", the image this run writes"};
    }
    return {};
}

}  // namespace

Packed pack(const std::string& list_file) {
    const file_system::FileAt standard_output = file_system::standard_output_file();
    ListContents list = get_file_contents(list_file);
    standard_output_refusal(list_file, list, standard_output).or_throw();
    file_system::why_not_replaceable(list.outputfile).or_throw();
    const BuiltImage image = build_image(list.modus, std::move(list.contents), list.unread_lengths)
                                 .value_or_throw<InputError>();

    // The image goes to disk beside the output path and takes its place only
    // once it is whole: a run that fails before the rename leaves the output
    // path as it was. The report says it is there only once the rename is on
    // the disk too.
    file_system::PendingFile output(list.outputfile, image.pieces.views());
    output.put_in_place();
    return {std::move(list.outputfile), std::move(list.modus), image.placed.size(),
            image.free_blocks};
}

}  // namespace rompack
