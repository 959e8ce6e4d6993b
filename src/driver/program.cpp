#include "driver/program.h"

#include <cerrno>
#include <cstdio>
#include <exception>
#include <new>

#include "common/error.h"
#include "common/invariant.h"
#include "files/file_system.h"
#include "files/reason.h"
#include "platform/process.h"

namespace rompack {

namespace {

constexpr std::size_t output_buffer_size = 64 * 1024;

}  // namespace

StandardOutput::StandardOutput() = default;

// Writes what is left, but a failure here is told to nobody, so a caller who needs to know must
// flush first.
StandardOutput::~StandardOutput() {
    drain();
}

void StandardOutput::drain() {
    if (!failure_ && !buffer_.empty()) {
        failure_ = file_system::write_to_standard_output(
            {reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size()});
    }
    // Cleared after a failure too, so that later text is dropped instead of piling up.
    buffer_.clear();
}

void StandardOutput::write(std::string_view text) {
    // The buffer is taken at the first write, inside the run, where a
    // failure to get it is said like any other, not before it.
    if (buffer_.capacity() < output_buffer_size) {
        buffer_.reserve(output_buffer_size);
    }
    if (buffer_.size() + text.size() > output_buffer_size) {
        drain();
    }
    // A text larger than the whole buffer is written as it is.
    if (text.size() > output_buffer_size) {
        if (!failure_) {
            failure_ = file_system::write_to_standard_output(
                {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
        }
        return;
    }
    buffer_.append(text);
}

void StandardOutput::discard() {
    buffer_.clear();
}

Outcome StandardOutput::flush() {
    drain();
    return failure_;
}

void StandardError::write(std::string_view text) {
    // At once: where the platform buffers standard error (Windows, so that a
    // console gets each message whole), flushed here.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), stderr) == text.size();
    if ((std::fflush(stderr) != 0 || !written) && !failure_) {
        failure_ = Failure{"cannot write to standard error", errno != 0 ? errno : EIO};
    }
}

Outcome StandardError::flush() {
    return failure_;
}

void flush_standard_output(Output& out) {
    out.flush().or_throw();
}

int run_program(std::string_view program, int argc, char** argv, const Program& run) {
    process::prepare_output();
    StandardOutput out;
    StandardError err;
    // The command line is read through a lambda, inside the try of run_on_streams, so that a
    // failure to read it is reported like any other.
    return run_on_streams(
        program, [&] { return process::arguments(argc, argv); }, run, out, err);
}

namespace {

// Runs `run` and says how it ended, as run_on_streams promises.
int run_and_end(std::string_view program,
                const std::function<std::vector<std::string>()>& arguments, const Program& run,
                Output& out, Output& err) {
    // What could not be said on `err` is said by the status alone.
    const auto ended = [&](int status) { return err.flush() ? 2 : status; };
    try {
        int status;
        try {
            status = run(arguments(), out, err);
        } catch (const InputError& error) {
            out << error.message() << '\n';
            status = 1;
        }
        flush_standard_output(out);
        return ended(status);
    } catch (const SystemError& error) {
        // What was written goes first; a failure to write it is not the one to tell.
        consume_failure(out.flush());
        err << program << ": " << error.message() << '\n';
        return ended(2);
    } catch (const std::bad_alloc&) {
        // Nothing more of what the run had begun (half a listing, a JSON
        // document cut short): the one line says why.
        out.discard();
        err << program << ": out of memory\n";
        return ended(2);
    } catch (const std::exception& error) {
        // A fault of ours, never of the input: said, so that it can be reported.
        consume_failure(out.flush());
        err << program << ": internal error: " << error.what() << '\n';
        return ended(2);
    } catch (...) {
        consume_failure(out.flush());
        err << program << ": internal error: an exception of unknown type\n";
        return ended(2);
    }
}

}  // namespace

int run_on_streams(std::string_view program,
                   const std::function<std::vector<std::string>()>& arguments, const Program& run,
                   Output& out, Output& err) {
    name_the_program(program);
    try {
        return run_and_end(program, arguments, run, out, err);
    } catch (const std::bad_alloc&) {
        // Memory ran out again while the run was being ended (a failure's
        // message copied): the one line says so, and nothing is written of
        // what the run had begun.
        out.discard();
        err << program << ": out of memory\n";
        return 2;
    }
}

}  // namespace rompack
