// rompack --update against what it promises: the image that rompack writes
// from the list that romdir --extract writes of the image, edited the same
// way; and a refusal that leaves every file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/file_content.h"
#include "common/printable.h"
#include "inspect/crc32.h"
#include "support/images.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace rompack {
namespace {

using testing::pattern_bytes;
using testing::RunResult;
using testing::TempDir;

// A program file of the first list: its path below src/ and its length.
struct File {
    std::string path;
    std::size_t length;
};

// How the rebuild's list changes, as a user would edit it: a line (as romdir
// wrote it) named by its text.
struct ListEdit {
    enum Kind { replace, append, remove, rename, first_line } kind;
    std::string line;   // the line changed or taken out; append, first_line: ""
    std::string value;  // replace, append: a file below new/; rename: the new name;
                        // first_line: the new first line
};

// One row of the first test: the same change said twice, as `words` for rompack --update and as
// `edits` to the extracted list. The two must be kept in step, since the test compares the images
// they lead to.
struct UpdateCase {
    const char* label;
    const char* image;  // the first list's first line, and so the image's name
    std::vector<File> programs;
    std::vector<File> new_files;     // below new/
    std::vector<std::string> words;  // after "--update IMAGE"
    std::vector<ListEdit> edits;
    const char* result = nullptr;  // the new image's path, where it is not the image's
};

// Each length is one more than the last, so no two are equal mod 4096 while `count` stays within
// 4096: numbered(20, 1000) gives P0.BIN with 1000 bytes up to P19.BIN with 1019. That keeps these
// rows free of ties, which have rows of their own.
std::vector<File> numbered(std::size_t count, std::size_t length) {
    std::vector<File> files;
    for (std::size_t k = 0; k < count; ++k) {
        files.push_back({"P" + std::to_string(k) + ".BIN", length + k});
    }
    return files;
}

std::vector<UpdateCase> update_cases() {
    // BIG.BAS becomes entry 1 and HELLO.COM entry 2, though listed the other way round: their
    // lengths mod 4096 are 3616 and 300, and the larger goes first. The rows that name #1 and #2
    // rest on this.
    const std::vector<File> games{{"HELLO.COM", 300}, {"BIG.BAS", 20000}};
    // Ties: three programs with one length mod 4096, the first of which
    // rompack moves to the back.
    const std::vector<File> ties{{"A.COM", 100}, {"B.COM", 4196}, {"C.COM", 8292}};
    // Both become HELLO.COM in the image, as the folder is not part of a program's name. The
    // extracted list tells them apart by a folder named for the entry, 3/HELLO.COM, while the
    // earlier one keeps the bare name.
    const std::vector<File> twins{{"a/HELLO.COM", 300}, {"BIG.BAS", 20000}, {"b/HELLO.COM", 900}};
    // A full M048 image, the directory in the last program's fill.
    const std::vector<File> full{{"A.BIN", 200000}, {"B.BIN", 14 * 4096 + 100}};
    // In `full`, A.BIN takes 49 blocks of 4096 bytes and B.BIN 15, which is all 64 of an M048
    // image; B.BIN's last block holds 100 bytes and has room for the directory's 512. A row uses
    // `replace` for a file whose name the image has, and `append` for one whose name is new at
    // that point: in the row of several edits HELLO.COM is appended, because the rename before it
    // freed the name.
    return {
        {"put new",
         "M048GAMES",
         games,
         {{"NEW.COM", 5000}},
         {"new/NEW.COM"},
         {{ListEdit::append, "", "NEW.COM"}}},
        {"put replacing",
         "M048GAMES",
         games,
         {{"BIG.BAS", 100}},
         {"new/BIG.BAS"},
         {{ListEdit::replace, "BIG.BAS", "BIG.BAS"}}},
        {"put with --put after --delete",
         "M048GAMES",
         games,
         {{"X.COM", 1}},
         {"--delete", "BIG.BAS", "--put", "new/X.COM"},
         {{ListEdit::remove, "BIG.BAS", ""}, {ListEdit::append, "", "X.COM"}}},
        {"delete by name",
         "M048GAMES",
         games,
         {},
         {"--delete", "HELLO.COM"},
         {{ListEdit::remove, "HELLO.COM", ""}}},
        {"delete by number",
         "M048GAMES",
         games,
         {},
         {"-d", "#1"},
         {{ListEdit::remove, "BIG.BAS", ""}}},
        {"rename",
         "M048GAMES",
         games,
         {},
         {"--rename", "HELLO.COM", "hi.c"},
         {{ListEdit::rename, "HELLO.COM", "hi.c"}}},
        {"rename by number",
         "M048GAMES",
         games,
         {},
         {"-r", "#2", "HELLO2.COM"},
         {{ListEdit::rename, "HELLO.COM", "HELLO2.COM"}}},
        {"M048 into M049",
         "M048GAMES",
         games,
         {},
         {"--output", "M049GAMES", "-d", "#1"},
         {{ListEdit::first_line, "", "M049GAMES"}, {ListEdit::remove, "BIG.BAS", ""}},
         "M049GAMES.ROM"},
        {"M049 into M048",
         "M049BIG",
         numbered(20, 1000),
         {},
         {"--output=M048SMALL.ROM", "-d", "P3.BIN"},
         {{ListEdit::first_line, "", "M048SMALL.ROM"}, {ListEdit::remove, "P3.BIN", ""}},
         "M048SMALL.ROM"},
        {"several at once, in order",
         "M048GAMES",
         games,
         {{"A.COM", 4096}, {"HELLO.COM", 0}},
         {"new/A.COM", "--rename", "HELLO.COM", "OLD.COM", "new/HELLO.COM", "-d", "BIG.BAS"},
         {{ListEdit::append, "", "A.COM"},
          {ListEdit::rename, "HELLO.COM", "OLD.COM"},
          {ListEdit::append, "", "HELLO.COM"},
          {ListEdit::remove, "BIG.BAS", ""}}},
        {"ties kept and moved",
         "M048TIES",
         ties,
         {{"D.COM", 50}},
         {"new/D.COM", "-d", "B.COM"},
         {{ListEdit::append, "", "D.COM"}, {ListEdit::remove, "B.COM", ""}}},
        {"a tie replaced",
         "M048TIES",
         ties,
         {{"A.COM", 100}},
         {"new/A.COM"},
         {{ListEdit::replace, "A.COM", "A.COM"}}},
        {"twins: one taken out, the other replaced",
         "M048TWINS",
         twins,
         {{"HELLO.COM", 7}},
         {"-d", "#3", "-p", "new/HELLO.COM"},
         {{ListEdit::remove, "3/HELLO.COM", ""}, {ListEdit::replace, "HELLO.COM", "HELLO.COM"}}},
        {"a full image, a program replaced by one as long",
         "M048FULL",
         full,
         {{"B.BIN", 14 * 4096 + 100}},
         {"new/B.BIN"},
         {{ListEdit::replace, "B.BIN", "B.BIN"}}},
        {"32 entries, one out and one in",
         "M048MANY",
         numbered(32, 10),
         {{"Z.BIN", 3}},
         {"-d", "P7.BIN", "-p", "new/Z.BIN"},
         {{ListEdit::remove, "P7.BIN", ""}, {ListEdit::append, "", "Z.BIN"}}},
        {"64 entries, one replaced",
         "M049MANY",
         numbered(64, 5000),
         {{"P9.BIN", 4096}},
         {"new/P9.BIN"},
         {{ListEdit::replace, "P9.BIN", "P9.BIN"}}},
    };
}

// A folder of its own for one job: the first list's files in src/, the
// image beside them, the files to put in new/.
class Workspace {
  public:
    TempDir dir;

    RunResult rompack(const std::vector<std::string>& args, const std::string& folder = "",
                      testing::RunOptions options = {}) const {
        return testing::run_in(dir.path() / folder, ROMPACK_BINARY, args, std::move(options));
    }
    RunResult romdir(const std::vector<std::string>& args) const {
        return testing::run_in(dir.path(), ROMDIR_BINARY, args);
    }

    // Packs the files below src/ with rompack into the image `image` names.
    void pack(const std::string& image, const std::vector<File>& files) const {
        // The list lies in src/ and names its files relative to that folder. Seeds count up from
        // 1, so that programs differ in content and a swap of two shows.
        std::string list = image + "\n";
        unsigned seed = 1;
        for (const File& file : files) {
            dir.write("src/" + file.path, pattern_bytes(file.length, seed++));
            list += file.path + "\n";
        }
        dir.write("src/list.txt", list);
        // Run from the test's folder: the image lands there.
        const RunResult packed = rompack({"src/list.txt"});
        // A fatal assertion leaves only this function, not the test that called it, which then
        // goes on to its own checks.
        ASSERT_EQ(packed.exit_status, 0) << packed.out << packed.err;
    }

    // The list that romdir --extract writes of the image into rebuild/,
    // edited as `edits` say, and rompack's image of it, from the folder
    // expect/; gives that image's bytes.
    std::string rebuilt_and_edited(const std::string& image, const std::vector<ListEdit>& edits) {
        const RunResult extracted = romdir({"-x", "rebuild", image});
        EXPECT_EQ(extracted.exit_status, 0) << extracted.out << extracted.err;
        // Takes off the four characters of .ROM: M048GAMES.ROM gives M048GAMES.list. An extension
        // of another length would be cut in the wrong place.
        const std::string list_name = image.substr(0, image.size() - 4) + ".list";
        std::vector<std::string> lines;
        std::string text = dir.read("rebuild/" + list_name);
        // Moves one line at a time from the front of `text` to `lines`, without its newline; text
        // after the last newline would be left out.
        for (std::size_t end; (end = text.find('\n')) != std::string::npos;
             text.erase(0, end + 1)) {
            lines.push_back(text.substr(0, end));
        }
        for (const ListEdit& edit : edits) {
            edit_list(lines, edit);
        }
        std::string edited;
        for (const std::string& line : lines) {
            edited += line + "\n";
        }
        dir.write("rebuild/edited.list", edited);
        // Writing a file is what makes the folder expect/, which rompack runs in next. Run in the
        // workspace itself, it could overwrite the image that the update is still to read.
        dir.write("expect/.keep", "");
        const RunResult packed = rompack({"../rebuild/edited.list"}, "expect");
        EXPECT_EQ(packed.exit_status, 0) << packed.out << packed.err;
        return dir.read("expect/" + lines.front() +
                        (lines.front().ends_with(".ROM") ? "" : ".ROM"));
    }

    void edit_list(std::vector<std::string>& lines, const ListEdit& edit) const {
        // The search starts behind the first line, which names the image and not a program, so
        // `lines` must hold that line at least. The whole line has to match, and the first match
        // wins.
        const auto line = std::find(lines.begin() + 1, lines.end(), edit.line);
        switch (edit.kind) {
            case ListEdit::replace:
                // The new path takes the old line's place, so the order among programs with one
                // length mod 4096 stays as it was. It starts with ../ because the list lies in
                // rebuild/.
                ASSERT_NE(line, lines.end()) << edit.line;
                *line = "../new/" + edit.value;
                return;
            case ListEdit::append:
                lines.push_back("../new/" + edit.value);
                return;
            case ListEdit::remove:
                ASSERT_NE(line, lines.end()) << edit.line;
                lines.erase(line);
                return;
            case ListEdit::rename:
                ASSERT_NE(line, lines.end()) << edit.line;
                // A program gets its name from its file, so a rename in the list needs a copy of
                // the file under the new name. The folder renamed/ keeps the copy from landing on
                // another extracted file.
                dir.write("rebuild/renamed/" + edit.value, dir.read("rebuild/" + *line));
                *line = "renamed/" + edit.value;
                return;
            case ListEdit::first_line:
                lines.front() = edit.value;
                return;
        }
    }
};

TEST(Update, EachEditGivesRompacksImageOfTheRebuiltListEditedSo) {
    for (const UpdateCase& row : update_cases()) {
        SCOPED_TRACE(row.label);
        Workspace work;
        const TempDir& dir = work.dir;
        work.pack(row.image, row.programs);
        const std::string image = std::string(row.image) + ".ROM";
        unsigned seed = 50;
        // Seeds start at 50 here and at 1 in pack, so a file that replaces one of the same length,
        // as B.BIN in the full image, is still made from another seed.
        for (const File& file : row.new_files) {
            dir.write("new/" + file.path, pattern_bytes(file.length, seed++));
        }
        // Must come before the update, which in rows without `result` overwrites the image that
        // romdir extracts here.
        const std::string expected = work.rebuilt_and_edited(image, row.edits);
        const std::string before = dir.read(image);

        std::vector<std::string> args{"--update", image};
        args.insert(args.end(), row.words.begin(), row.words.end());
        const RunResult updated = work.rompack(args);
        ASSERT_EQ(updated.exit_status, 0) << updated.out << updated.err;
        EXPECT_EQ(updated.err, "");
        const std::string result = row.result ? row.result : image;
        // Compared inside EXPECT_TRUE, so that a failure prints one sentence and not two whole
        // images.
        EXPECT_TRUE(dir.read(result) == expected) << "the image differs from rompack's";
        // The report is rompack's of the edited list, but for the image's path.
        const RunResult packed = work.rompack({"../rebuild/edited.list"}, "expect");
        // The report opens with the image's name in single quotes. With M048GAMES.ROM there, the
        // closing quote is at index 14, so 14 - 1 = 13 characters are taken from index 1. Only
        // that span is replaced; the rest must match to the letter.
        const std::string expected_name = packed.out.substr(1, packed.out.find('\'', 1) - 1);
        std::string report = packed.out;
        report.replace(1, expected_name.size(), result);
        EXPECT_EQ(updated.out, report);
        if (row.result) {
            EXPECT_TRUE(dir.read(image) == before) << "--output changed the image read";
        }
    }
}

// The code's own crc32 gives the value for the expected texts, so the rows that use it check which
// bytes a message covers, not the algorithm.
std::string crc_of(const std::string& bytes) {
    return hex(inspect::crc32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}),
               8, false);
}

// A refusal: what rompack says, and that no file changed or was added.
struct Refusal {
    const char* label;
    std::vector<std::string> args;
    // The exit status; 2 also tells the loop to send standard output to the image itself.
    int status;
    std::string out;
    std::string err = "";
};

TEST(Update, ARefusalSaysWhyAndLeavesEveryFileAsItWas) {
    // The rows share one workspace: a refusal changes nothing, so each row finds the files as set
    // up here.
    Workspace work;
    const TempDir& dir = work.dir;
    // M048GAMES.ROM: entry 1 BIG.BAS (20000 bytes), entry 2 HELLO.COM (300).
    work.pack("M048GAMES", {{"HELLO.COM", 300}, {"BIG.BAS", 20000}});
    // 240000 bytes are 59 blocks of 4096. With 5 for BIG.BAS and 1 for HELLO.COM that makes 65, or
    // 260 KiB, one block more than fits. Without the file, those 6 blocks and the one that ends in
    // the directory are taken, which gives the 57 free in the message.
    dir.write("new/BIGGER.BIN", pattern_bytes(240000, 7));
    dir.write("new/LONGNAME1.COM", "x");
    dir.write("many/list.txt", "");
    std::string many_list = "M048MANY\n";
    for (int k = 0; k < 32; ++k) {
        dir.write("many/P" + std::to_string(k) + ".BIN", "p");
        many_list += "P" + std::to_string(k) + ".BIN\n";
    }
    dir.write("many/list.txt", many_list);
    ASSERT_EQ(work.rompack({"many/list.txt"}).exit_status, 0);
    // The directory is the last 512 bytes of the image. BIG.BAS takes 5 blocks, 160 sectors of 128
    // bytes, so entry 2 starts at sector 160. With 7 in this byte entry 1 reaches to sector 928,
    // which is 29 blocks; 64 less 29 and the directory's block gives the 34 free in the message.
    std::string damaged = dir.read("M048GAMES.ROM");
    damaged[262144 - 512 + 12] = 7;  // entry 1's clusters: it reaches into entry 2
    dir.write("bad.rom", damaged);
    // The image and as many erased bytes after it. Such a file is refused for want of --output;
    // the next test changes one of the same shape into a new image.
    dir.write("rb.bin", dir.read("M048GAMES.ROM") + std::string(262144, '\xff'));
    dir.write("twins/a/HELLO.COM", "a");
    dir.write("twins/b/HELLO.COM", "b");
    dir.write("twins/list.txt", "M048TWINS\na/HELLO.COM\nb/HELLO.COM\n");
    ASSERT_EQ(work.rompack({"twins/list.txt"}).exit_status, 0);
    dir.write("new/HELLO.COM", "new");
    dir.write("new/Z.BIN", "z");
    const std::string at = "M048GAMES.ROM: ";
    const std::vector<Refusal> refusals{
        {"no entry of the name", {"-d", "NOPE.COM"}, 1, at + "no entry is named NOPE.COM\n"},
        {"a name in other letters",
         {"-d", "hello.com"},
         1,
         at + "no entry is named hello.com; names are compared with letter case: entry 2 is "
              "named HELLO.COM\n"},
        {"no entry of the number",
         {"-r", "#5", "X.COM"},
         1,
         at + "no entry #5: entries 1 and 2 are used\n"},
        {"a rename to another entry's name",
         {"-r", "HELLO.COM", "BIG.BAS"},
         1,
         at + "cannot rename HELLO.COM to BIG.BAS: another entry has that name; delete it "
              "first\n"},
        {"a rename to a name rompack refuses",
         {"-r", "HELLO.COM", "LONGNAME1.COM"},
         1,
         "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters\n"},
        {"a rename into a folder",
         {"-r", "HELLO.COM", "a/B.COM"},
         1,
         at + "cannot rename HELLO.COM to a/B.COM: a program's name is a file's name, without "
              "a folder\n"},
        {"too large, with what to leave out",
         {"new/BIGGER.BIN"},
         1,
         "fitting all files results in 260.0 kb, which is more than the 256.0 kb allowed; "
         "leave out 1 program and the rest fit, with 57 blocks free: " +
             testing::native("new/BIGGER.BIN") + " (59 blocks)\n"},
        {"every program taken out",
         {"-d", "#1", "#2"},
         1,
         at + "no program would be left, and an image holds one at least\n"},
        {"a file that is not there",
         {"new/NONE.COM"},
         1,
         testing::native("new/NONE.COM") + " does not exist or is not a file\n"},
        {"a file rompack refuses",
         {"new/LONGNAME1.COM"},
         1,
         "stem 'LONGNAME1' of 'LONGNAME1.COM' is longer than 8 characters\n"},
        {"an output name without a mode",
         {"-o", "games.rom", "-d", "#1"},
         1,
         "output file has to begin with one element in ['M048', 'M049']\n"},
        {"a 33rd entry",
         {"--update", "M048MANY.ROM", "new/Z.BIN"},
         1,
         "33 entries are more than the 32 allowed\n"},
        {"a file put where twins are",
         {"--update", "M048TWINS.ROM", "new/HELLO.COM"},
         1,
         "M048TWINS.ROM: entries 1 and 2 are both named HELLO.COM; delete one by its number: "
         "#1 or #2\n"},
        {"an image with problems",
         {"--update", "bad.rom", "-d", "#1"},
         1,
         "bad.rom: M048 image with 3 problems, 262144 bytes, CRC-32 " + crc_of(damaged) +
             ", 2/32 entries used, 34/64 blocks free\n"
             "bad.rom: entry 1: its data reaches into entry 2\n"
             "bad.rom: entry 2: start sector 160 lies inside entry 1\n"
             "bad.rom: entry 2: starts at sector 160, where the entries before it leave sector "
             "928\n"},
        {"a read-back in place",
         {"--update", "rb.bin", "-d", "#1"},
         1,
         "rb.bin: M048 image, sound, in the first 262144 bytes (CRC-32 " +
             crc_of(dir.read("M048GAMES.ROM")) +
             "); the rest, 262144 bytes, is erased; 2/32 entries used, 57/64 blocks free\n"
             "rb.bin: holds more than the image, and is not changed in place: name the new "
             "image with --output\n"},
        {"standard output the image",
         {"-d", "#1"},
         2,
         "",
         "rompack: standard output is M048GAMES.ROM, the image this run writes\n"},
    };
    for (const Refusal& row : refusals) {
        SCOPED_TRACE(row.label);
        const auto before = dir.snapshot();
        std::vector<std::string> args = row.args;
        if (args.front() != "--update") {
            args.insert(args.begin(), {"--update", "M048GAMES.ROM"});
        }
        testing::RunOptions options;
        // run_binary opens this path for appending without cutting it, so the redirection itself
        // leaves the image as it is. It returns "" for output sent to a path, and so changes_since
        // is what shows that nothing was written there.
        if (row.status == 2) {
            options.stdout_path = (dir.path() / "M048GAMES.ROM").string();
        }
        const RunResult refused = work.rompack(args, "", options);
        EXPECT_EQ(refused.exit_status, row.status);
        EXPECT_EQ(refused.out, row.out);
        EXPECT_EQ(refused.err, row.err);
        EXPECT_EQ(dir.changes_since(before), "");
    }
}

// TempDir reads and writes strings, while the image helpers here work on Bytes; this and text_of
// convert byte for byte, zero bytes included.
Bytes bytes_of(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string text_of(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A read-back in any shape that romdir reads is changed into a new image,
// the same as that of the image alone.
TEST(Update, AReadBackIsChangedIntoANewImageAsTheImageItHoldsWouldBe) {
    Workspace work;
    const TempDir& dir = work.dir;
    work.pack("M048GAMES", {{"HELLO.COM", 300}, {"BIG.BAS", 20000}});
    dir.write("new/X.COM", pattern_bytes(5000, 9));
    const Bytes image = bytes_of(dir.read("M048GAMES.ROM"));
    const Bytes erased(image.size(), 0xFF);
    const std::vector<std::string> edits{"new/X.COM", "-d", "HELLO.COM"};
    const auto updated = [&](const std::string& from, const std::string& to) {
        std::vector<std::string> args{"--update", from, "--output", to};
        args.insert(args.end(), edits.begin(), edits.end());
        const RunResult run = work.rompack(args);
        EXPECT_EQ(run.exit_status, 0) << from << ": " << run.out << run.err;
        return dir.read(to);
    };
    // The update of the plain image is the measure here; the first test compares such updates with
    // rompack's own images. The results compared have different file names, so the name must leave
    // no trace in the bytes.
    const std::string expected = updated("M048GAMES.ROM", "M048WANT.ROM");
    ASSERT_EQ(expected.size(), image.size());
    // The image with an equal length beside it, in the first half, the second or both; then its
    // swapped form; then the text forms, where `true` asks for the .hex one and `false` for .s37.
    const std::vector<std::pair<const char*, std::string>> shapes{
        {"first.bin", text_of(testing::joined(image, erased))},
        {"upper.bin", text_of(testing::joined(erased, image))},
        {"twice.bin", text_of(testing::joined(image, image))},
        {"swapped.bin", text_of(testing::swapped(image))},
        {"image.hex", testing::as_records(image, true)},
        {"image.s37", testing::as_records(image, false)},
    };
    for (const auto& [name, bytes] : shapes) {
        dir.write(name, bytes);
        EXPECT_TRUE(updated(name, "M048NEW.ROM") == expected) << name;
        EXPECT_TRUE(dir.read(name) == bytes) << name << " changed";
    }
    // From standard input too.
    testing::RunOptions from_stdin;
    from_stdin.stdin_path = (dir.path() / "image.hex").string();
    const RunResult piped =
        work.rompack({"--update", "-", "--output", "M048PIPE.ROM", "new/X.COM", "-d", "HELLO.COM"},
                     "", from_stdin);
    EXPECT_EQ(piped.exit_status, 0) << piped.out << piped.err;
    EXPECT_TRUE(dir.read("M048PIPE.ROM") == expected);
}

// A name that no file system can hold (a '/', which no list can give) is
// kept as the image has it; one with a tab, which -x does not write, too.
TEST(Update, ANameNoFileCanHaveIsKeptAsItIs) {
    Workspace work;
    const TempDir& dir = work.dir;
    work.pack("M048NAMES", {{"AXB.COM", 300}, {"HELLO.COM", 5000}, {"BIG.BAS", 20000}});
    // Placed BIG.BAS, HELLO.COM, AXB.COM: the third entry becomes A/B.COM.
    Bytes image = bytes_of(dir.read("M048NAMES.ROM"));
    // The index counts from 0. The lengths mod 4096 are 3616, 904 and 300, which places AXB.COM
    // last, at 2.
    testing::rename_entry(image, 2, "A/B", "COM");
    dir.write("M048NAMES.ROM", text_of(image));
    // Taking out the middle entry makes A/B.COM the second one, so its data moves while its name
    // has to come from the directory, not from a file.
    ASSERT_EQ(work.rompack({"--update", "M048NAMES.ROM", "-d", "HELLO.COM"}).exit_status, 0);

    dir.write("want/BIG.BAS", dir.read("src/BIG.BAS"));
    dir.write("want/AXB.COM", dir.read("src/AXB.COM"));
    dir.write("want/list.txt", "M048WANT\nBIG.BAS\nAXB.COM\n");
    ASSERT_EQ(work.rompack({"want/list.txt"}).exit_status, 0);
    Bytes expected = bytes_of(dir.read("M048WANT.ROM"));
    // The expected image is packed with AXB.COM and renamed in the directory afterwards; without
    // HELLO.COM it is the second entry, index 1.
    testing::rename_entry(expected, 1, "A/B", "COM");
    EXPECT_TRUE(bytes_of(dir.read("M048NAMES.ROM")) == expected);
#ifndef _WIN32
    // A Windows file name cannot hold a tab, so this part needs POSIX.
    dir.write("tab/A\tB.COM", pattern_bytes(700, 3));
    dir.write("tab/C.COM", pattern_bytes(900, 4));
    dir.write("tab/list.txt", "M048TAB\nA\tB.COM\nC.COM\n");
    ASSERT_EQ(work.rompack({"tab/list.txt"}).exit_status, 0);
    dir.write("new/D.COM", pattern_bytes(1500, 5));
    const RunResult updated = work.rompack({"--update", "M048TAB.ROM", "new/D.COM", "-d", "C.COM"});
    EXPECT_EQ(updated.exit_status, 0) << updated.out << updated.err;
    // The expected image is packed from the original files, since -x does not write the name with
    // the tab out for a rebuild.
    dir.write("tab/D.COM", dir.read("new/D.COM"));
    dir.write("tab/want.txt", "M048TABWANT\nA\tB.COM\nD.COM\n");
    ASSERT_EQ(work.rompack({"tab/want.txt"}).exit_status, 0);
    EXPECT_TRUE(dir.read("M048TAB.ROM") == dir.read("M048TABWANT.ROM"));
#endif
}

// An image of no program, which no list gives (an erased directory over a
// zero file area), takes files as the list of them alone would.
TEST(Update, AnImageOfNoProgramTakesFilesAsTheirListWould) {
    Workspace work;
    const TempDir& dir = work.dir;
    for (const auto& [modus, size, directory] :
         {std::tuple{"M048", 262144, 512}, std::tuple{"M049", 524288, 1024}}) {
        const std::string empty = std::string(modus) + "EMPTY.ROM";
        // For M048 that is 261632 zero bytes and then 512 bytes of 0xE5, as the directory ends the
        // image.
        dir.write(empty, std::string(size - directory, '\0') + std::string(directory, '\xe5'));
        dir.write("new/A.COM", pattern_bytes(5000, 1));
        dir.write("new/B.COM", pattern_bytes(300, 2));
        dir.write("new/list.txt", std::string(modus) + "WANT\nA.COM\nB.COM\n");
        ASSERT_EQ(work.rompack({"new/list.txt"}).exit_status, 0);
        // The words name the files in the order of the list, and the empty image itself is what
        // gets changed.
        const RunResult updated = work.rompack({"--update", empty, "new/A.COM", "new/B.COM"});
        EXPECT_EQ(updated.exit_status, 0) << updated.out << updated.err;
        EXPECT_TRUE(dir.read(empty) == dir.read(std::string(modus) + "WANT.ROM")) << modus;
    }
}

}  // namespace
}  // namespace rompack
