// Every step of every run made to fail in turn, on the test disk of the web
// page's files in memory: each scenario is run once to count its calls and
// its allocations, then once more for every N, failing the N-th call of
// each kind, and then the N-th allocation. After every such run the
// promises hold: the run says that it failed (exit 2, one line with the
// reason) and never that it succeeded; every file that was there is as it
// was, or, where the run replaces it, whole in its new form; nothing
// hidden stays; a new file is whole or absent.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "driver/program.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "platform/web/virtual_files.h"
#include "support/images.h"
#include "support/temp_dir.h"

// The allocations of the process, counted while a run is swept and made to
// fail at the chosen one. Only this test binary replaces operator new.
namespace {

std::atomic<bool> counting{false};
std::atomic<std::uint64_t> allocations{0};
std::atomic<std::uint64_t> failing_allocation{0};  // 0: none

// Counts one allocation; false when it is the one to fail.
bool allocation_allowed() {
    if (!counting.load(std::memory_order_relaxed)) {
        return true;
    }
    const std::uint64_t made = ++allocations;
    return made != failing_allocation.load(std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
    if (!allocation_allowed()) {
        errno = ENOMEM;  // as malloc says when it has nothing left
        throw std::bad_alloc();
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// The forms that give nullptr are not failed: their callers have a way
// without the memory (std::stable_sort sorts in place), which is no failure.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace rompack {
namespace {

using testing::pattern_bytes;
using virtual_files::Call;

// The tree: each file's bytes, and each folder as "<path>/".
using Tree = std::map<std::string, std::string>;

Tree tree_now() {
    Tree tree;
    for (const std::string& path : virtual_files::files()) {
        const auto bytes = virtual_files::get(path);
        tree[path] = std::string(bytes->begin(), bytes->end());
    }
    for (const std::string& path : virtual_files::folders()) {
        tree[path + "/"] = "";
    }
    return tree;
}

void put(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(virtual_files::put(path, Bytes(bytes.begin(), bytes.end()))) << path;
}

struct Ran {
    int status = 0;
    std::string out;
    std::string err;
};

// Runs the program of `args` on the tree; with `failing` (from 1), the
// allocations of the run alone are counted and that one fails.
Ran run(const std::vector<std::string>& args, std::uint64_t failing = 0) {
    StringOutput out;
    StringOutput err;
    const Program program = args.front() == "romdir" ? Program(run_romdir) : Program(run_rompack);
    allocations = 0;
    failing_allocation = failing;
    counting = true;
    const int status = run_on_streams(
        args.front(), [&] { return args; }, program, out, err);
    counting = false;
    return {status, out.str(), err.str()};
}

// One run to sweep: its command line and the files it starts from (beside
// the worked example's games/list.txt, HELLO.COM and BIG.BAS).
struct Scenario {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
};

// Puts the scenario's files in an empty tree.
void set_up(const Scenario& scenario) {
    virtual_files::clear();
    for (const auto& [path, bytes] : testing::worked_example_files()) {
        put(path, bytes);
    }
    for (const auto& [path, bytes] : scenario.files) {
        put(path, bytes);
    }
    virtual_files::reset_calls();
}

// How a run that was made to fail ended, against the scenario's own run.
// One of `reasons` is what its one line on standard error must say.
void expect_failed_soundly(const Ran& ran, const Tree& before, const Tree& clean,
                           const std::vector<std::string>& reasons) {
    EXPECT_EQ(ran.status, 2) << ran.out << ran.err;
    SCOPED_TRACE("standard output: " + ran.out + "standard error: " + ran.err);
    // One line, with the reason of the call that failed.
    EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;
    EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&](const std::string& reason) {
        return ran.err.find(reason) != std::string::npos;
    })) << ran.err;
    EXPECT_EQ(ran.out.find("has successfully been created"), std::string::npos) << ran.out;
    const Tree after = tree_now();
    for (const auto& [path, bytes] : after) {
        EXPECT_EQ(path.find(".rompack-"), std::string::npos) << "left behind: " << path;
        const auto old = before.find(path);
        const auto made = clean.find(path);
        const bool as_it_was = old != before.end() && old->second == bytes;
        const bool whole = made != clean.end() && made->second == bytes;
        EXPECT_TRUE(as_it_was || whole) << path << " is neither as it was nor whole";
    }
    for (const auto& [path, bytes] : before) {
        EXPECT_TRUE(after.count(path)) << path << " is gone";
    }
    // A file said to be written is there, whole.
    for (std::size_t at = ran.out.find("wrote "); at != std::string::npos;
         at = ran.out.find("wrote ", at + 1)) {
        std::string path = ran.out.substr(at + 6, ran.out.find(',', at) - at - 6);
        std::replace(path.begin(), path.end(), '\\', '/');  // as Windows writes it
        const auto written = after.find(path);
        const auto made = clean.find(path);
        EXPECT_TRUE(written != after.end() && made != clean.end() &&
                    written->second == made->second)
            << "said to be written but not whole: " << path;
    }
}

std::string image_of_worked_example() {
    return testing::worked_example_image();
}

std::vector<Scenario> scenarios() {
    const std::string image = image_of_worked_example();
    const std::string other = std::string(image.size(), '\0');
    const std::vector<std::pair<std::string, std::string>> old_image{{"M048GAMES.ROM", other}};
    const std::vector<std::pair<std::string, std::string>> with_image{{"M048GAMES.ROM", image}};
    auto with_extracted = with_image;
    with_extracted.emplace_back("out/HELLO.COM", "an old HELLO.COM");
    with_extracted.emplace_back("out/M048GAMES.list", "an old list");
    auto with_rebuild_list = with_image;
    with_rebuild_list.emplace_back("out/M048GAMES.list", "M048GAMES.ROM\nBIG.BAS\nHELLO.COM\n");
    with_rebuild_list.emplace_back("out/BIG.BAS", pattern_bytes(20000, 2));
    with_rebuild_list.emplace_back("out/HELLO.COM", pattern_bytes(300, 1));
    auto two_images = with_image;
    std::string changed = image;
    changed[20480] = '\x7f';
    two_images.emplace_back("NEW.ROM", changed);
    // Twins, each extracted into a folder of its own; a chip of twice the
    // image's size read back.
    const Bytes twins = testing::build_image_of_names({"HELLO.COM", "HELLO.COM"});
    const std::vector<std::pair<std::string, std::string>> with_twins{
        {"M048TWINS.ROM", std::string(twins.begin(), twins.end())}};
    auto with_read_back = with_image;
    with_read_back.emplace_back("READBACK.BIN", image + std::string(262144, '\xFF'));
    std::vector<std::pair<std::string, std::string>> full_job{{"full/list.txt", "M049FULL\n"}};
    for (int k = 0; k < 64; ++k) {
        const std::string name = "P" + std::to_string(k) + ".BIN";
        full_job[0].second += name + "\n";
        full_job.emplace_back("full/" + name, pattern_bytes(7168, static_cast<unsigned>(k + 1)));
    }
    return {
        {"rompack: a good job over an old image", {"rompack", "games/list.txt"}, old_image},
        {"rompack: a good job where nothing was", {"rompack", "games/list.txt"}, {}},
        {"rompack: 64 programs in mode M049", {"rompack", "full/list.txt"}, full_job},
        {"rompack: a job with an input error",
         {"rompack", "bad/list.txt"},
         {{"bad/list.txt", "M048BAD\nHELLO.COM\nLONGNAME1.COM\n"}, {"bad/HELLO.COM", "hi"}}},
        {"rompack: a job too large for its mode",
         {"rompack", "big/list.txt"},
         {{"big/list.txt", "M048BIG\nA.BIN\n"}, {"big/A.BIN", pattern_bytes(64 * 4096, 5)}}},
        {"rompack: the rebuild list romdir wrote",
         {"rompack", "out/M048GAMES.list"},
         with_rebuild_list},
        {"romdir: the listing", {"romdir", "M048GAMES.ROM"}, with_image},
        {"romdir: --json of two images",
         {"romdir", "--json", "M048GAMES.ROM", "NEW.ROM"},
         two_images},
        {"romdir: --compare",
         {"romdir", "--compare", "games/list.txt", "M048GAMES.ROM"},
         with_image},
        {"romdir: --extract into a new folder",
         {"romdir", "--extract", "out/new", "M048GAMES.ROM"},
         with_image},
        {"romdir: --extract over files there, without --force",
         {"romdir", "--extract", "out", "M048GAMES.ROM"},
         with_extracted},
        {"romdir: --extract over files there, with --force",
         {"romdir", "--extract", "out", "--force", "M048GAMES.ROM"},
         with_extracted},
        {"romdir: --compare and --extract into the list's own folder",
         {"romdir", "--compare", "games/list.txt", "--extract", "games", "--force",
          "M048GAMES.ROM"},
         with_image},
        {"romdir: --extract --only",
         {"romdir", "-x", "out", "-o", "H*", "M048GAMES.ROM"},
         with_image},
        {"romdir: --print", {"romdir", "--print", "HELLO.COM", "M048GAMES.ROM"}, with_image},
        {"romdir: --compare and --print",
         {"romdir", "--compare", "games/list.txt", "--print", "BIG.BAS", "M048GAMES.ROM"},
         with_image},
        {"romdir: --diff", {"romdir", "--diff", "M048GAMES.ROM", "NEW.ROM"}, two_images},
        {"romdir: --extract of twins", {"romdir", "--extract", "out", "M048TWINS.ROM"}, with_twins},
        {"romdir: --diff of an image and its read-back",
         {"romdir", "--diff", "M048GAMES.ROM", "READBACK.BIN"},
         with_read_back},
    };
}

// What a scenario does when nothing fails: its tree before and after, and
// how many calls of each kind and allocations it makes.
struct Clean {
    Tree before;
    Tree after;
    Ran ran;
    std::map<Call, std::uint64_t> calls;
    std::uint64_t allocations = 0;
};

Clean run_clean(const Scenario& scenario) {
    Clean clean;
    // Once first, so that what a first run allocates once for good (the
    // random device, the table of open files) is not counted.
    set_up(scenario);
    run(scenario.args);
    set_up(scenario);
    clean.before = tree_now();
    clean.ran = run(scenario.args);
    clean.allocations = allocations;
    for (const Call call : virtual_files::all_calls) {
        clean.calls[call] = virtual_files::calls_made(call);
    }
    clean.after = tree_now();
    // A second run gives the same counts: the sweep is deterministic.
    set_up(scenario);
    const Ran again = run(scenario.args);
    EXPECT_EQ(again.status, clean.ran.status);
    EXPECT_EQ(allocations.load(), clean.allocations) << "allocations differ from run to run";
    return clean;
}

TEST(FailureSweep, EveryCallThatFailsIsSaidAndBreaksNoPromise) {
    std::uint64_t runs = 0;
    std::map<Call, std::uint64_t> failed;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.label);
        const Clean clean = run_clean(scenario);
        ASSERT_LE(clean.ran.status, 1) << clean.ran.out << clean.ran.err;
        for (const Call call : virtual_files::all_calls) {
            for (std::uint64_t n = 1; n <= clean.calls.at(call); ++n) {
                SCOPED_TRACE(std::string(virtual_files::name_of(call)) + " " + std::to_string(n));
                set_up(scenario);
                virtual_files::fail_call(call, n, EIO);
                const Ran ran = run(scenario.args);
                expect_failed_soundly(ran, clean.before, clean.after, {"Input/output error"});
                ++runs;
                ++failed[call];
                if (::testing::Test::HasFailure()) {
                    return;  // the first broken promise says enough
                }
            }
        }
    }
    std::cout << "failure sweep: " << scenarios().size() << " scenarios, " << runs
              << " runs, each failing one call:";
    for (const auto& [call, count] : failed) {
        std::cout << " " << virtual_files::name_of(call) << " " << count;
    }
    std::cout << "\n";
}

TEST(FailureSweep, EveryAllocationThatFailsIsSaidAndBreaksNoPromise) {
    std::uint64_t runs = 0;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.label);
        const Clean clean = run_clean(scenario);
        for (std::uint64_t n = 1; n <= clean.allocations; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            set_up(scenario);
            const Ran ran = run(scenario.args, n);
            expect_failed_soundly(ran, clean.before, clean.after,
                                  {"out of memory", "Cannot allocate memory"});
            ++runs;
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    std::cout << "failure sweep: " << scenarios().size() << " scenarios, " << runs
              << " runs, each failing one allocation\n";
}

}  // namespace
}  // namespace rompack
