/*
 * Counts calls by kind and makes a chosen one fail with a chosen error. The state sits in one
 * static Disk: fail_call arms a failure, gate counts each call and fires the failure once, and
 * from then on gate answers with the errors set by fail_after_the_failure until reset.
 */
#include "support/test_disk.h"

#include <array>
#include <iterator>

namespace rompack {

namespace {

// The calls of each kind so far, the one to fail, and after it the kinds
// that fail too, and with what.
struct Disk {
    std::array<std::uint64_t, std::size(virtual_files::all_calls)> calls{};
    virtual_files::Call failing_call = virtual_files::Call::open;
    std::uint64_t failing_nth = 0;
    int failing_error = 0;
    bool failed = false;
    std::array<int, std::size(virtual_files::all_calls)> failing_after{};
};

Disk& disk() {
    static Disk the_disk;
    return the_disk;
}

}  // namespace

int virtual_files::gate(Call call) {
    Disk& d = disk();
    const std::uint64_t made = ++d.calls[static_cast<std::size_t>(call)];
    if (d.failing_nth != 0 && call == d.failing_call && made == d.failing_nth) {
        // Disarmed first, so that it fires once; `failed` stays set until reset().
        d.failing_nth = 0;
        d.failed = true;
        return d.failing_error;
    }
    return d.failed ? d.failing_after[static_cast<std::size_t>(call)] : 0;
}

namespace test_disk {

const char* name_of(Call call) {
    static constexpr const char* names[] = {"open",   "read",  "write",  "close", "fsync",
                                            "rename", "mkdir", "unlink", "stat",  "identity"};
    static_assert(std::size(names) == std::size(virtual_files::all_calls));
    return names[static_cast<std::size_t>(call)];
}

void fail_call(Call call, std::uint64_t nth, int error) {
    Disk& d = disk();
    d.failing_call = call;
    // The relative `nth` becomes an absolute count: with 5 reads made, nth 2 fails read 7. Counts
    // start at 1, so 0 is free to mean no failure.
    d.failing_nth = nth == 0 ? 0 : d.calls[static_cast<std::size_t>(call)] + nth;
    d.failing_error = error;
}

void fail_after_the_failure(Call call, int error) {
    disk().failing_after[static_cast<std::size_t>(call)] = error;
}

std::uint64_t calls_made(Call call) {
    return disk().calls[static_cast<std::size_t>(call)];
}

void reset() {
    disk() = Disk{};
}

}  // namespace test_disk

}  // namespace rompack
