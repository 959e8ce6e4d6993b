#include "listing/compare_list.h"

#include "input/list_file.h"

namespace rompack::inspect {

std::string list_says(const std::string& list, const std::string& message) {
    return "the list " + list + ": " + message + "; no image was checked";
}

CompareList read_compare_list(const std::optional<std::string>& list_file, bool keep_failure,
                              Output& err) {
    CompareList list;
    if (!list_file) {
        return list;
    }
    list.read.push_back(*list_file);
    // A document is written whole, with the list's error in it; the text is
    // the error's one line, as rompack prints it.
    try {
        ListContents contents = get_file_contents(*list_file);
        list.read.insert(list.read.end(), contents.program_paths.begin(),
                         contents.program_paths.end());
        list.image =
            build_image(contents.modus, std::move(contents.contents), contents.unread_lengths)
                .value_or_throw<InputError>();
    } catch (InputError& error) {
        if (!keep_failure) {
            // rompack's message, said as the list's, before any image is read.
            throw InputError(list_says(*list_file, error.message()));
        }
        list.failure = std::make_shared<const Failure>(Failure{error.release_message()});
        list.status = 1;
    } catch (SystemError& error) {
        if (!keep_failure) {
            throw;
        }
        err << "romdir: " << error.message() << "\n";
        list.failure =
            std::make_shared<const Failure>(Failure{error.release_message(), error.error()});
        list.status = 2;
    }
    return list;
}

Safeguard guard_inputs(const std::vector<std::string>& images, const CompareList& list) {
    std::vector<std::string> inputs = images;
    inputs.insert(inputs.end(), list.read.begin(), list.read.end());
    Safeguard safeguard(inputs);
    safeguard.standard_output_refusal().or_throw();
    return safeguard;
}

}  // namespace rompack::inspect
