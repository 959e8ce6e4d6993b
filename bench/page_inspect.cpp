// Times what the web page asks of the core for the full M049 job, on the
// page's files in memory: a Pack (rompack on the list of 64 programs) and an
// Inspect of the image it wrote, alone and with an extraction. Prints the
// minimum, median and maximum of each, in milliseconds.
//
//   page_inspect_bench [RUNS]      21 runs by default
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "page.h"
#include "platform/web/virtual_files.h"

namespace {

using namespace rompack;

// 64 programs of 7168 bytes: each takes two blocks, 128 in all, and the last
// one's zero fill of 1024 bytes holds the directory.
void put_full_job() {
    virtual_files::clear();
    std::string list = "M049FULL\n";
    for (int k = 1; k <= 64; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "P%02d.BIN", k);
        Bytes bytes(7168);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>((i * 131 + static_cast<std::size_t>(k) * 7) >> 3);
        }
        virtual_files::put(std::string("job/") + name, std::move(bytes));
        list += std::string(name) + "\n";
    }
    virtual_files::put("job/list.txt", Bytes(list.begin(), list.end()));
}

void report(const char* what, int runs, const std::function<void()>& prepare,
            const std::function<void()>& step) {
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%-28s min %.3f  median %.3f  max %.3f ms\n", what, times.front(),
                times[times.size() / 2], times.back());
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 21;
    const auto packed = [&] {
        put_full_job();
        const std::string json = page::run({"rompack", "job/list.txt"});
        if (json.find("\"status\": 0") == std::string::npos) {
            std::fprintf(stderr, "the pack failed: %s\n", json.c_str());
            std::exit(1);
        }
    };
    report("pack", runs, put_full_job, [] { (void)page::run({"rompack", "job/list.txt"}); });
    // As the page's Inspect runs romdir: the listing it shows, and the
    // document it reads the map and the files from.
    report("inspect", runs, packed, [&] {
        (void)page::run({"romdir", "M049FULL.ROM"});
        (void)page::run({"romdir", "--json", "--map", "M049FULL.ROM"});
    });
    // With an extraction, each run on the image alone, as the page puts it in.
    Bytes image;
    const auto alone = [&] {
        virtual_files::clear();
        virtual_files::put("M049FULL.ROM", image);
    };
    report(
        "inspect --extract", runs,
        [&] {
            packed();
            const auto bytes = virtual_files::get("M049FULL.ROM");
            image.assign(bytes->begin(), bytes->end());
        },
        [&] {
            alone();
            (void)page::run({"romdir", "--extract", "extracted", "M049FULL.ROM"});
            alone();
            (void)page::run(
                {"romdir", "--json", "--map", "--extract", "extracted", "M049FULL.ROM"});
        });
}
