#include "driver/program.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <iostream>
#include <new>

#include "common/error.h"
#include "files/file_system.h"
#include "files/reason.h"
#include "platform/process.h"

namespace rompack {

namespace {

constexpr std::size_t output_buffer_size = 64 * 1024;

}  // namespace

StandardOutput::StandardOutput() : buffer_(output_buffer_size) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

StandardOutput::~StandardOutput() {
    drain();
}

bool StandardOutput::drain() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    if (!failure_ && size > 0) {
        failure_ = file_system::write_to_standard_output(
            {reinterpret_cast<const std::uint8_t*>(buffer_.data()), size});
    }
    return !failure_;
}

StandardOutput::int_type StandardOutput::overflow(int_type c) {
    if (!drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize StandardOutput::xsputn(const char* data, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::copy_n(data, size, pptr());
        pbump(static_cast<int>(count));
        return count;
    }
    // What the buffer holds goes first; then this is kept, or written
    // directly when it is larger than the whole buffer.
    if (!drain()) {
        return 0;
    }
    if (size <= buffer_.size()) {
        std::copy_n(data, size, pptr());
        pbump(static_cast<int>(count));
        return count;
    }
    failure_ =
        file_system::write_to_standard_output({reinterpret_cast<const std::uint8_t*>(data), size});
    return failure_ ? 0 : count;
}

int StandardOutput::sync() {
    return drain() ? 0 : -1;
}

void flush_standard_output(std::ostream& out) {
    errno = 0;
    out.flush();
    if (!out) {
        if (const auto* standard = dynamic_cast<const StandardOutput*>(out.rdbuf());
            standard != nullptr && standard->failure()) {
            throw SystemError(*standard->failure());
        }
        throw system_error({"cannot write to standard output"}, errno != 0 ? errno : EIO);
    }
}

int run_program(std::string_view program, int argc, char** argv, const Program& run) {
    process::prepare_output();
    StandardOutput buffer;
    std::ostream out(&buffer);
    return run_on_streams(
        program, [&] { return process::arguments(argc, argv); }, run, out, std::cerr);
}

int run_on_streams(std::string_view program,
                   const std::function<std::vector<std::string>()>& arguments, const Program& run,
                   std::ostream& out, std::ostream& err) {
    try {
        // A stream of the caller's own (the page's, a test's) holds a string,
        // which fails only where memory runs out: that is said as such, not
        // swallowed by the stream.
        if (dynamic_cast<const StandardOutput*>(out.rdbuf()) == nullptr) {
            out.exceptions(std::ios::badbit);
        }
        int status;
        try {
            status = run(arguments(), out, err);
        } catch (const InputError& error) {
            out << error.message() << '\n';
            status = 1;
        }
        flush_standard_output(out);
        return status;
    } catch (const SystemError& error) {
        out.flush();
        err << program << ": " << error.message() << '\n';
        return 2;
    } catch (const std::bad_alloc&) {
        err << program << ": out of memory\n";
        return 2;
    } catch (const std::exception& error) {
        // A fault of ours, never of the input: said, so that it can be reported.
        out.flush();
        err << program << ": internal error: " << error.what() << '\n';
        return 2;
    } catch (...) {
        out.flush();
        err << program << ": internal error: an exception of unknown type\n";
        return 2;
    }
}

}  // namespace rompack
