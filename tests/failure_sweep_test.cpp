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
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.h"
#include "driver/romdir_run.h"
#include "driver/run.h"
#include "platform/web/virtual_files.h"
#include "support/images.h"
#include "support/temp_dir.h"
#include "support/test_disk.h"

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

using test_disk::Call;
using testing::pattern_bytes;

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
    std::uint64_t out_writes = 0;
    std::uint64_t err_writes = 0;
};

// An output that keeps what is written, but fails from its `failing`-th
// write on (0: never), as a stream does when its disk fills or its reader
// goes: what failed is given by flush(), as StandardOutput gives it.
class FailingOutput : public Output {
  public:
    FailingOutput(std::uint64_t failing, const char* stream) : failing_(failing), stream_(stream) {}

    void write(std::string_view text) override {
        ++writes_;
        if (failing_ != 0 && writes_ >= failing_) {
            if (!failure_) {
                failure_ = Failure{
                    std::string("cannot write to ") + stream_ + ": Input/output error", EIO};
            }
            return;
        }
        text_.append(text);
    }
    Outcome flush() override { return failure_; }
    void discard() override {}

    const std::string& str() const { return text_; }
    std::uint64_t writes() const { return writes_; }

  private:
    std::uint64_t failing_;
    const char* stream_;
    std::uint64_t writes_ = 0;
    std::string text_;
    Outcome failure_;
};

// What to fail in a run, beside what the test disk is asked to fail: the
// n-th allocation of the run, the n-th write of standard output and of
// standard error (each 0 for none).
struct Failing {
    std::uint64_t allocation = 0;
    std::uint64_t out_write = 0;
    std::uint64_t err_write = 0;
};

// Runs the program of `args` on the tree, failing what `failing` says; the
// allocations of the run alone are counted.
Ran run(const std::vector<std::string>& args, Failing failing = {}) {
    FailingOutput out(failing.out_write, "standard output");
    FailingOutput err(failing.err_write, "standard error");
    const Program program = args.front() == "romdir" ? Program(run_romdir) : Program(run_rompack);
    allocations = 0;
    failing_allocation = failing.allocation;
    counting = true;
    const int status = run_on_streams(
        args.front(), [&] { return args; }, program, out, err);
    counting = false;
    return {status, out.str(), err.str(), out.writes(), err.writes()};
}

// One run to sweep: its command line and the files it starts from (beside
// the worked example's games/list.txt, HELLO.COM and BIG.BAS).
struct Scenario {
    const char* label;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> files;
    // The fewest calls of each kind that its clean run makes ("open 4 read
    // 3"), so that a kind the test disk stops counting, which the sweep
    // would then try 0 times, fails the sweep.
    const char* at_least;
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
    test_disk::reset();
}

// What the files must be after any run, against the scenario's own run:
// every file that was there is as it was, or whole in its new form; a new
// file is whole; nothing hidden stays, but what standard error names as
// one that could not be removed; a file said to be written is whole.
void expect_files_sound(const Ran& ran, const Tree& before, const Tree& clean) {
    const Tree after = tree_now();
    std::string said = ran.err;
    std::replace(said.begin(), said.end(), '\\', '/');  // as Windows writes a path
    for (const auto& [path, bytes] : after) {
        if (path.find(".rompack-") != std::string::npos) {
            EXPECT_NE(said.find("cannot remove " + path), std::string::npos)
                << "left behind and not said: " << path;
            continue;
        }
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

// What a failed run says on standard error: one line; a line for each
// failure, where romdir goes on after one and later calls fail too; or
// nothing, where standard error itself fails.
enum class Said { one_line, lines, nothing };

// How a run that was made to fail ended: it says that it failed (exit 2, on
// standard error as `said`, with one of `reasons`) and never that it
// succeeded, and the files are sound.
void expect_failed_soundly(const Ran& ran, const Tree& before, const Tree& clean,
                           const std::vector<std::string>& reasons, Said said = Said::one_line) {
    EXPECT_EQ(ran.status, 2) << ran.out << ran.err;
    SCOPED_TRACE("standard output: " + ran.out + "standard error: " + ran.err);
    if (said != Said::nothing) {
        const auto lines = std::count(ran.err.begin(), ran.err.end(), '\n');
        if (said == Said::one_line) {
            EXPECT_EQ(lines, 1) << ran.err;
        } else {
            EXPECT_GE(lines, 1) << ran.err;
        }
        EXPECT_TRUE(std::any_of(reasons.begin(), reasons.end(), [&](const std::string& reason) {
            return ran.err.find(reason) != std::string::npos;
        })) << ran.err;
    }
    EXPECT_EQ(ran.out.find("has successfully been created"), std::string::npos) << ran.out;
    expect_files_sound(ran, before, clean);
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
        {"rompack: a good job over an old image",
         {"rompack", "games/list.txt"},
         old_image,
         "open 4 read 3 write 1 close 4 fsync 2 rename 1 stat 2"},
        {"rompack: a good job where nothing was",
         {"rompack", "games/list.txt"},
         {},
         "open 4 read 3 write 1 close 4 fsync 2 rename 1 stat 2"},
        {"rompack: 64 programs in mode M049",
         {"rompack", "full/list.txt"},
         full_job,
         "open 66 read 65 write 1 close 66 fsync 2 rename 1 stat 2"},
        {"rompack: a job with an input error",
         {"rompack", "bad/list.txt"},
         {{"bad/list.txt", "M048BAD\nHELLO.COM\nLONGNAME1.COM\n"}, {"bad/HELLO.COM", "hi"}},
         "open 2 read 2 close 2"},
        {"rompack: a job too large for its mode",
         {"rompack", "big/list.txt"},
         {{"big/list.txt", "M048BIG\nA.BIN\n"}, {"big/A.BIN", pattern_bytes(64 * 4096, 5)}},
         "open 2 read 2 close 2 stat 1"},
        {"rompack: the rebuild list romdir wrote",
         {"rompack", "out/M048GAMES.list"},
         with_rebuild_list,
         "open 4 read 3 write 1 close 4 fsync 2 rename 1 stat 2"},
        {"romdir: the listing", {"romdir", "M048GAMES.ROM"}, with_image, "open 1 read 1 close 1"},
        {"romdir: --json of two images",
         {"romdir", "--json", "M048GAMES.ROM", "NEW.ROM"},
         two_images,
         "open 2 read 2 close 2"},
        {"romdir: --compare",
         {"romdir", "--compare", "games/list.txt", "M048GAMES.ROM"},
         with_image,
         "open 4 read 4 close 4"},
        {"romdir: --extract into a new folder",
         {"romdir", "--extract", "out/new", "M048GAMES.ROM"},
         with_image,
         "open 4 read 1 write 3 close 4 fsync 6 rename 3 mkdir 2 stat 8 identity 3"},
        {"romdir: --extract over files there, without --force",
         {"romdir", "--extract", "out", "M048GAMES.ROM"},
         with_extracted,
         "open 2 read 1 write 1 close 2 fsync 2 rename 1 stat 4 identity 4"},
        {"romdir: --extract over files there, with --force",
         {"romdir", "--extract", "out", "--force", "M048GAMES.ROM"},
         with_extracted,
         "open 4 read 1 write 3 close 4 fsync 4 rename 3 stat 7 identity 6"},
        {"romdir: --compare and --extract into the list's own folder",
         {"romdir", "--compare", "games/list.txt", "--extract", "games", "--force",
          "M048GAMES.ROM"},
         with_image,
         "open 4 read 4 close 4 stat 1"},
        {"romdir: --extract --only",
         {"romdir", "-x", "out", "-o", "H*", "M048GAMES.ROM"},
         with_image,
         "open 2 read 1 write 1 close 2 fsync 3 rename 1 mkdir 1 stat 3 identity 1"},
        {"romdir: --print",
         {"romdir", "--print", "HELLO.COM", "M048GAMES.ROM"},
         with_image,
         "open 1 read 1 close 1"},
        {"romdir: --compare and --print",
         {"romdir", "--compare", "games/list.txt", "--print", "BIG.BAS", "M048GAMES.ROM"},
         with_image,
         "open 4 read 4 close 4"},
        {"romdir: --diff",
         {"romdir", "--diff", "M048GAMES.ROM", "NEW.ROM"},
         two_images,
         "open 2 read 2 close 2"},
        {"romdir: --extract of twins",
         {"romdir", "--extract", "out", "M048TWINS.ROM"},
         with_twins,
         "open 4 read 1 write 3 close 4 fsync 7 rename 3 mkdir 2 stat 9 identity 3"},
        {"romdir: --diff of an image and its read-back",
         {"romdir", "--diff", "M048GAMES.ROM", "READBACK.BIN"},
         with_read_back,
         "open 2 read 2 close 2"},
        {"romdir: --map of two images",
         {"romdir", "--map", "M048GAMES.ROM", "NEW.ROM"},
         two_images,
         "open 2 read 2 close 2"},
        {"rompack: --update, a file put and an entry taken out",
         {"rompack", "--update", "M048GAMES.ROM", "games/HELLO.COM", "-d", "BIG.BAS"},
         with_image,
         "open 3 read 2 write 1 close 3 fsync 2 rename 1 stat 2"},
        {"rompack: --update of a read-back into a new image",
         {"rompack", "-u", "READBACK.BIN", "-o", "M048NEW", "-r", "#2", "HI.COM"},
         with_read_back,
         "open 2 read 1 write 1 close 2 fsync 2 rename 1 stat 2"},
        // The list read as rompack reads it, then sized: twice.
        {"romdir: --plan",
         {"romdir", "--plan", "games/list.txt"},
         with_image,
         "open 6 read 4 close 6"},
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

// The fewest calls of each kind, as a scenario's `at_least` says them.
std::map<Call, std::uint64_t> minimums_of(const char* at_least) {
    std::map<Call, std::uint64_t> minimums;
    std::istringstream words(at_least);
    std::string name;
    std::uint64_t count = 0;
    while (words >> name >> count) {
        const auto* kind =
            std::find_if(std::begin(virtual_files::all_calls), std::end(virtual_files::all_calls),
                         [&](Call call) { return name == test_disk::name_of(call); });
        EXPECT_NE(kind, std::end(virtual_files::all_calls)) << "no kind of call is named " << name;
        if (kind != std::end(virtual_files::all_calls)) {
            minimums[*kind] = count;
        }
    }
    return minimums;
}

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
        clean.calls[call] = test_disk::calls_made(call);
    }
    clean.after = tree_now();
    // The sweep fails closed: a kind of call that is no longer counted, or no
    // longer made, would be swept 0 times without a word.
    for (const auto& [call, least] : minimums_of(scenario.at_least)) {
        EXPECT_GE(clean.calls.at(call), least)
            << test_disk::name_of(call) << ": fewer calls than the scenario makes";
    }
    // A second run gives the same counts: the sweep is deterministic.
    set_up(scenario);
    const Ran again = run(scenario.args);
    EXPECT_EQ(again.status, clean.ran.status);
    EXPECT_EQ(allocations.load(), clean.allocations) << "allocations differ from run to run";
    return clean;
}

// The words of the errors the calls are failed with.
struct Kind {
    int error;
    const char* reason;
};
constexpr Kind error_kinds[] = {{EIO, "Input/output error"},
                                {EACCES, "Permission denied"},
                                {ENOSPC, "No space left on device"},
                                {EEXIST, "File exists"}};

// Calls `each` for every call that the clean run made: its kind and number.
template <typename Each>
void sweep_calls(const Clean& clean, const Each& each) {
    for (const Call call : virtual_files::all_calls) {
        for (std::uint64_t n = 1; n <= clean.calls.at(call); ++n) {
            SCOPED_TRACE(std::string(test_disk::name_of(call)) + " " + std::to_string(n));
            each(call, n);
            if (::testing::Test::HasFailure()) {
                return;  // the first broken promise says enough
            }
        }
    }
}

TEST(FailureSweep, EveryCallThatFailsIsSaidAndBreaksNoPromise) {
    // Each call failed in turn with each kind of error. A file that exists
    // where a name was free (EEXIST) may be handled, as another program's
    // file: a new temporary name, "exists; not overwritten"; then the run
    // need not fail, but its files are sound all the same. Each run failed
    // by EIO is run again with standard error failing too, and its status
    // must still say the failure.
    std::uint64_t runs = 0;
    std::map<Call, std::uint64_t> failed;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.label);
        const Clean clean = run_clean(scenario);
        ASSERT_LE(clean.ran.status, 1) << clean.ran.out << clean.ran.err;
        for (const Kind& kind : error_kinds) {
            SCOPED_TRACE(kind.reason);
            sweep_calls(clean, [&](Call call, std::uint64_t n) {
                set_up(scenario);
                test_disk::fail_call(call, n, kind.error);
                const Ran ran = run(scenario.args);
                ++runs;
                ++failed[call];
                if (kind.error == EEXIST && ran.status != 2) {
                    EXPECT_EQ(ran.err, "");
                    expect_files_sound(ran, clean.before, clean.after);
                    return;
                }
                expect_failed_soundly(ran, clean.before, clean.after,
                                      {kind.reason, "Not a directory", "exists"});
                if (kind.error == EIO) {
                    set_up(scenario);
                    test_disk::fail_call(call, n, kind.error);
                    const Ran unheard = run(scenario.args, {0, 0, 1});
                    ++runs;
                    expect_failed_soundly(unheard, clean.before, clean.after, {}, Said::nothing);
                }
            });
        }
    }
    std::cout << "failure sweep: " << scenarios().size() << " scenarios, " << runs
              << " runs, each failing one call:";
    for (const auto& [call, count] : failed) {
        std::cout << " " << test_disk::name_of(call) << " " << count;
    }
    std::cout << "\n";
}

TEST(FailureSweep, AFailedRunsWayOutFailingToo) {
    // The calls that only a failed run makes, removing and closing its new
    // file, fail as well: what cannot be removed is said by its name, on
    // the failure's line.
    std::uint64_t runs = 0;
    std::uint64_t not_removed = 0;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.label);
        const Clean clean = run_clean(scenario);
        sweep_calls(clean, [&](Call call, std::uint64_t n) {
            set_up(scenario);
            test_disk::fail_call(call, n, EIO);
            test_disk::fail_after_the_failure(Call::unlink, EACCES);
            test_disk::fail_after_the_failure(Call::close, EIO);
            const Ran ran = run(scenario.args);
            ++runs;
            expect_failed_soundly(ran, clean.before, clean.after, {"Input/output error"},
                                  Said::lines);
            not_removed += ran.err.find("; cannot remove ") != std::string::npos;
        });
    }
    // Else the pass failed no way out at all.
    EXPECT_GT(not_removed, 0u);
    std::cout << "failure sweep: " << runs << " runs whose way out fails too, " << not_removed
              << " of them leaving a new file that is said\n";
}

TEST(FailureSweep, AStandardOutputThatFailsAtAnyWriteIsSaid) {
    // Standard output failed at each of its writes in turn (and every write
    // after it, as a full disk or a closed pipe does): the run says so, with
    // status 2, and its files are sound; what it wrote is whole.
    std::uint64_t runs = 0;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.label);
        const Clean clean = run_clean(scenario);
        EXPECT_GE(clean.ran.out_writes, 1u) << "nothing on standard output to fail";
        for (std::uint64_t n = 1; n <= clean.ran.out_writes; ++n) {
            SCOPED_TRACE("write " + std::to_string(n));
            set_up(scenario);
            const Ran ran = run(scenario.args, {0, n, 0});
            ++runs;
            EXPECT_EQ(ran.status, 2);
            EXPECT_EQ(ran.err, scenario.args.front() +
                                   ": cannot write to standard output: Input/output error\n");
            expect_files_sound(ran, clean.before, clean.after);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
    }
    std::cout << "failure sweep: " << runs << " runs, each failing standard output\n";
}

TEST(FailureSweep, EveryAllocationThatFailsIsSaidAndBreaksNoPromise) {
    std::uint64_t runs = 0;
    for (const Scenario& scenario : scenarios()) {
        SCOPED_TRACE(scenario.label);
        const Clean clean = run_clean(scenario);
        for (std::uint64_t n = 1; n <= clean.allocations; ++n) {
            SCOPED_TRACE("allocation " + std::to_string(n));
            set_up(scenario);
            const Ran ran = run(scenario.args, {n, 0, 0});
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
