#include "menus/menu_model.h"
#include "menus/options.h"
#include "save/save_calls.h"
#include "save/save_file.h"
#include "save_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int FieldCount = 38;
using Fields = std::array<int, FieldCount>;

// The file's lines in order, stated independently of the reader and writer.
std::array<int*, FieldCount> fileLayout() {
    std::array<int*, FieldCount> f{};
    int n = 0;
    for (int* p : {&records.overallHighScore, &settings.quopSpeed, &settings.quopSet,
                   &settings.volume, &settings.spareVolume, &records.bestShotScore,
                   &records.longestRelTimer, &records.noMissHighScore, &records.mostSetsInShot,
                   &records.mostQuopsInShot, &records.relTimerHighScore,
                   &records.fixedTimerHighScore, &records.reservedValue})
        f[n++] = p;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 5; ++col) f[n++] = &records.challengeState[row][col];
    return f;
}

Fields currentFields() {
    Fields v{};
    const auto layout = fileLayout();
    for (int i = 0; i < FieldCount; ++i) v[i] = *layout[i];
    return v;
}

void setFields(const Fields& v) {
    const auto layout = fileLayout();
    for (int i = 0; i < FieldCount; ++i) *layout[i] = v[i];
}

// Distinct values in every field, so a field read from the wrong line or left unread
// shows; quopSpeed is a valid 8 so only the file can change it.
Fields before() {
    Fields v{};
    for (int i = 0; i < FieldCount; ++i) v[i] = 100 + i;
    v[1] = 8;
    return v;
}

void resetState(const Fields& fields) {
    settings = Settings{};
    records = Records{};
    menus = {};
    setFields(fields);
    optionEntry(QuopSpeedEntry).value = -1;
    optionEntry(QuopSetEntry).value = -1;
    optionEntry(VolumeEntry).value = -1;
}

std::string fileText(const Fields& v) {
    std::string text;
    for (int x : v) text += std::to_string(x) + "\n";
    return text;
}

bool exists(const char* path) {
    struct stat st;
    return stat(path, &st) == 0;
}

// lstat, so a link itself counts.
bool anythingAt(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

mode_t permissions(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string readText(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

void writeText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

std::set<std::string> namesIn(const char* folder) {
    std::set<std::string> names;
    if (DIR* d = opendir(folder)) {
        while (dirent* e = readdir(d)) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// The temporary file of a save whose process is gone (no pid is that high), and the name
// this process's own saves would have with another serial.
const std::string DeadSavesTemporary = "data/2.png.999999999.7.new";
std::string ownTemporary() { return "data/2.png." + std::to_string(getpid()) + ".12.new"; }
// Names that only look like the game's: no serial, and a pid longer than any pid.
std::string ownWithoutSerial() { return "data/2.png." + std::to_string(getpid()) + "..new"; }
const char* const TooLongForAPid = "data/2.png.1234567890.5.new";


struct ReadCase {
    const char* name;
    const char* text;
    std::vector<std::pair<int, int>> changed;  // (line, value), 1-based; the rest keep `before`
    int speedEntry;
};

TEST(SaveFile, ReadsIntegersLineByLineUntilTheFirstNonNumber) {
    const ReadCase cases[] = {
        {"speed 4", "7\n4\n", {{1, 7}, {2, 4}}, 2},
        {"speed 2", "7\n2\n", {{1, 7}, {2, 2}}, 1},
        {"speed 8", "7\n8\n", {{1, 7}, {2, 8}}, 3},
        {"speed 3 is not a step", "7\n3\n", {{1, 7}, {2, 2}}, 1},
        {"speed 5 is not a step", "7\n5\n", {{1, 7}, {2, 2}}, 1},
        {"speed 0 is not a step", "7\n0\n", {{1, 7}, {2, 2}}, 1},
        {"speed -4 is not a step", "7\n-4\n", {{1, 7}, {2, 2}}, 1},
        {"leading 0 is octal", "010\n010\n", {{1, 8}, {2, 8}}, 3},
        {"0x is hexadecimal", "0x10\n0x4\n0X1f\n", {{1, 16}, {2, 4}, {3, 31}}, 2},
        {"negative and signed", "-5\n+4\n-1\n", {{1, -5}, {2, 4}, {3, -1}}, 2},
        {"short file", "5\n2\n1\n60\n", {{1, 5}, {2, 2}, {3, 1}, {4, 60}}, 1},
        {"empty file", "", {}, 3},
        {"stops at a word", "5\n4\n1\nloud\n77\n", {{1, 5}, {2, 4}, {3, 1}}, 2},
        {"a lone minus sign", "5\n-\n3\n", {{1, 5}}, 3},
        {"number then junk on one line", "12abc\n4\n", {{1, 12}}, 3},
        {"carriage returns", "3\r\n4\r\n1\r\n", {{1, 3}, {2, 4}, {3, 1}}, 2},
        {"beyond int is the nearest int",
         "99999999999999999999\n4\n-2147483649\n2147483647\n-0x80000000\n0x80000000\n-2147483648\n",
         {{1, INT_MAX}, {2, 4}, {3, INT_MIN}, {4, INT_MAX}, {5, INT_MIN}, {6, INT_MAX}, {7, INT_MIN}}, 2},
        {"0x without a hex digit is 0, then an x", "0x\n4\n", {{1, 0}}, 3},
        {"8 ends an octal number", "08\n", {{1, 0}, {2, 8}}, 3},
        {"a sign alone, then a number", "+ 5\n", {}, 3},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder({"2.png"});
        folder.writeSaveFile(c.text);
        resetState(before());
        Fields expected = before();
        for (auto [line, value] : c.changed) expected[line - 1] = value;

        ASSERT_TRUE(readSaveFile());
        EXPECT_EQ(currentFields(), expected);
        // What the options show of it, as start-up shows them once the file is read.
        showSettingsInOptions();
        EXPECT_EQ(optionEntry(QuopSpeedEntry).value, c.speedEntry);
        EXPECT_EQ(optionEntry(QuopSetEntry).value, settings.quopSet);
        EXPECT_EQ(optionEntry(VolumeEntry).value, settings.volume);
    }
}

// The reader stops at the size it is given, whatever follows in memory (the fuzzer hands it
// buffers with nothing after them): "0x" at the end is 0, though an A lies beyond it.
// A file cut short leaves the fields it lacks as the program started with them: a program
// that starts from a file of one line holds no record beyond that line's.
TEST(SaveFile, AFileCutShortHoldsNoRecordBeyondItsLines) {
    records = Records{};
    EXPECT_EQ(readSaveText("7\n", 2), 1);
    EXPECT_EQ(records.overallHighScore, 7);
    for (int Records::*r : {&Records::bestShotScore, &Records::longestRelTimer, &Records::noMissHighScore,
                            &Records::mostSetsInShot, &Records::mostQuopsInShot, &Records::relTimerHighScore,
                            &Records::fixedTimerHighScore, &Records::reservedValue})
        EXPECT_EQ(records.*r, 0);
}

TEST(SaveFile, ReadsNothingBeyondTheTextItIsGiven) {
    const char text[] = "0xA";
    resetState(before());
    EXPECT_EQ(readSaveText(text, 2), 1);
    EXPECT_EQ(records.overallHighScore, 0);
}

// Whatever stands at the save file's path that is not a readable regular file ends on the
// failure screen like a missing file, and opening it never waits.
TEST(SaveFile, UnreadableFileIsReportedAndChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> make;  // runs in the game folder, after the save is removed
        Call failing = Call::Open;   // with `error`, a call of the read that fails
        int error = 0;
    };
    const Case cases[] = {
        {"missing", [] {}},
        {"a folder", [] { ASSERT_EQ(mkdir("data/2.png", 0755), 0); }},
        {"a FIFO with no writer", [] { ASSERT_EQ(mkfifo("data/2.png", 0644), 0); }},
        {"a link to a folder", [] { ASSERT_EQ(symlink(".", "data/2.png"), 0); }},
        {"a link to a device", [] { ASSERT_EQ(symlink("/dev/zero", "data/2.png"), 0); }},
        {"a dangling link", [] { ASSERT_EQ(symlink("gone", "data/2.png"), 0); }},
        {"opening is denied", [] { writeText("data/2.png", "5\n4\n"); }, Call::Open, EACCES},
        {"the disk fails the read", [] { writeText("data/2.png", "5\n4\n"); }, Call::Read, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder({"2.png"});
        c.make();
        resetState(before());
        {
            InjectedFault fault(c.failing, c.error ? 1 : 0, c.error);
            // A blocking open of a FIFO never returns: end the test process instead of the
            // whole run.
            alarm(10);
            EXPECT_FALSE(readSaveFile());
            alarm(0);
            EXPECT_EQ(InjectedFault::happened(), c.error != 0);
        }
        EXPECT_EQ(currentFields(), before());
        EXPECT_EQ(optionEntry(QuopSpeedEntry).value, -1);
        EXPECT_EQ(optionEntry(VolumeEntry).value, -1);
    }
}

TEST(SaveFile, ReadsThroughLinksAndInterruptedReads) {
    GameFolder folder({"2.png"});
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    writeText("elsewhere/save", "5\n4\n7\n");
    ASSERT_EQ(symlink("../elsewhere/save", "data/2.png"), 0);
    resetState(before());
    InjectedFault fault(Call::Read, 1, EINTR);
    ASSERT_TRUE(readSaveFile());
    EXPECT_TRUE(InjectedFault::happened());
    Fields expected = before();
    expected[0] = 5;
    expected[1] = 4;
    expected[2] = 7;
    EXPECT_EQ(currentFields(), expected);
}

// Only the first 64 KiB of a file are read (a save is a few hundred bytes), and a number
// that runs past them is not taken in part.
TEST(SaveFile, LongFileIsReadUpTo64KiBNeverPartOfANumber) {
    constexpr size_t Limit = 65536;
    struct Case {
        const char* name;
        std::string tail;  // written so that it starts 3 bytes before the limit
        std::vector<std::pair<int, int>> changed;
    };
    const Case cases[] = {
        {"a number ends at the limit", "123\n4\n", {{1, 5}, {2, 8}, {3, 123}}},
        {"a number runs past it", "1234\n4\n", {{1, 5}, {2, 8}}},
        {"a number starts past it", "   4\n", {{1, 5}, {2, 8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameFolder folder({"2.png"});
        std::string text = "5\n8\n";
        text.append(Limit - 3 - text.size(), ' ');
        writeText("data/2.png", text + c.tail + std::string(100000, '\n'));
        resetState(before());
        Fields expected = before();
        for (auto [line, value] : c.changed) expected[line - 1] = value;
        ASSERT_TRUE(readSaveFile());
        EXPECT_EQ(currentFields(), expected);
    }
}

// A launcher may start the game with its standard input closed: the save file may then be
// given descriptor 0, which is as good as any other.
TEST(SaveFile, ReadsAndWritesWithTheStandardInputClosed) {
    GameFolder folder({"2.png"});
    folder.writeSaveFile("7\n4\n");
    const int standardInput = dup(0);
    ASSERT_GE(standardInput, 0);
    close(0);
    resetState(before());
    const bool read = readSaveFile();
    const int overall = records.overallHighScore;
    records.overallHighScore = 9;
    const bool written = writeSaveFile();
    dup2(standardInput, 0);
    close(standardInput);
    EXPECT_TRUE(read);
    EXPECT_EQ(overall, 7);
    EXPECT_TRUE(written);
    EXPECT_EQ(folder.readSaveFile().rfind("9\n4\n", 0), 0u);
}

// A replay played back holds the player's file: nothing is written while any hold lives,
// and a hold inside another (a playback started under one) does not free it early.
TEST(SaveFile, AHoldKeepsTheFileAsItWasUntilTheLastHoldGoes) {
    GameFolder folder({"2.png"});
    folder.writeSaveFile("7\n4\n");
    resetState(before());
    ASSERT_TRUE(readSaveFile());
    records.overallHighScore = 9;
    bool writtenInside = true, writtenOutside = true;
    {
        const SaveFileHold outer;
        {
            const SaveFileHold inner;
            writtenInside = writeSaveFile();
        }
        EXPECT_TRUE(saveFileHeld());
        writtenOutside = writeSaveFile();
    }
    EXPECT_FALSE(writtenInside);
    EXPECT_FALSE(writtenOutside);
    EXPECT_EQ(folder.readSaveFile(), "7\n4\n");
    EXPECT_FALSE(saveFileHeld());
    EXPECT_TRUE(writeSaveFile());
    EXPECT_EQ(folder.readSaveFile().rfind("9\n4\n", 0), 0u);
}

TEST(SaveFile, WritesEveryFieldAndReadsItBack) {
    // Each quop speed is written, read back and shown as its entry.
    const std::pair<int, int> speeds[] = {{1, 2}, {2, 4}, {3, 8}};
    for (auto [entry, speed] : speeds) {
        SCOPED_TRACE(entry);
        GameFolder folder({"2.png"});
        // A temporary file left by a killed save must not get in the way.
        folder.writeSaveFile("");
        const std::set<std::string> names = namesIn("data");
        std::rename("data/2.png", DeadSavesTemporary.c_str());

        Fields written{};
        for (int i = 0; i < FieldCount; ++i) written[i] = i * 1237 - 9000;
        written[0] = INT_MAX;
        written[5] = INT_MIN;
        written[1] = speed;
        written[2] = 1;
        resetState(written);

        ASSERT_TRUE(writeSaveFile());
        EXPECT_EQ(folder.readSaveFile(), fileText(written));
        EXPECT_EQ(namesIn("data"), names) << "a temporary file is left";

        resetState(before());
        ASSERT_TRUE(readSaveFile());
        EXPECT_EQ(currentFields(), written);
        showSettingsInOptions();
        EXPECT_EQ(optionEntry(QuopSpeedEntry).value, entry);
    }
}

// Two copies of the game saving at once: two processes save through the game's own writer
// as fast as they can while a third reads the file all the while (tests/tools/save_writer.cpp;
// scripts/faults.sh runs it longer). Never an empty or torn file, every save lands, and
// the file ends as one of them last wrote it.
TEST(SaveFile, TwoCopiesSavingAtOnceLeaveOneWholeSave) {
    GameFolder folder({"2.png"});
    std::string command;
    if (const char* emulator = std::getenv("QUOPZ_TEST_EMULATOR")) command = std::string(emulator) + " ";
    command += QUOPZ_SAVE_WRITER " --race 300 2>&1";
    std::FILE* out = popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string report;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) report += buffer;
    const int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    EXPECT_NE(report.find("every save landed: yes; "), std::string::npos) << report;
    EXPECT_NE(report.find(" 0 empty, 0 torn, 0 older"), std::string::npos) << report;
}

// A save that cannot complete keeps the previous file whole and lets the game go on.
class SaveFileFailure : public ::testing::Test {
protected:
    SaveFileFailure() : folder({"2.png"}) {
        Fields old = before();
        old[0] = 4242;
        oldText = fileText(old);
        folder.writeSaveFile(oldText);
        Fields fresh{};
        fresh.fill(987654321);
        fresh[1] = 4;
        resetState(fresh);
        newText = fileText(fresh);
        namesBefore = namesIn("data");
    }
    GameFolder folder;
    std::string oldText;
    std::string newText;  // what a save that goes through writes
    std::set<std::string> namesBefore;
};

TEST_F(SaveFileFailure, FullDisk) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*savedHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 16;  // the first line and a half fit
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeSaveFile();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(folder.readSaveFile(), oldText);
    EXPECT_EQ(namesIn("data"), namesBefore);
}

TEST_F(SaveFileFailure, ReplacingTheFileFails) {
    // The save file's path held by a non-empty folder: a save never takes its place.
    std::remove("data/2.png");
    ASSERT_EQ(mkdir("data/2.png", 0755), 0);
    ASSERT_EQ(mkdir("data/2.png/keep", 0755), 0);
    EXPECT_FALSE(writeSaveFile());
    EXPECT_EQ(namesIn("data"), namesBefore);
    EXPECT_TRUE(exists("data/2.png/keep"));
}

// Each system call of a save failing in turn, with errors a disk, a full or read-only file
// system or a denied folder give. Up to the rename the old file stays byte for byte; after
// it the new file is already in place and whole, and the save says so.
TEST_F(SaveFileFailure, EachFailingCallKeepsTheOldFileOrPutsTheNewOneWhole) {
    struct Case {
        const char* name;
        Call call;
        int occurrence;  // of that call within the save
        int error;
        bool replaced;
        bool shortWrites = false;
    };
    const Case cases[] = {
        {"creating the temporary: folder denied", Call::Open, 1, EACCES, false},
        {"creating the temporary: read-only file system", Call::Open, 1, EROFS, false},
        {"creating the temporary: no room for a new file", Call::Open, 1, ENOSPC, false},
        {"keeping the permission bits", Call::Fchmod, 1, EIO, false},
        {"writing: disk full", Call::Write, 1, ENOSPC, false},
        {"writing: disk error", Call::Write, 1, EIO, false},
        {"writing: disk full after part of the text", Call::Write, 4, ENOSPC, false, true},
        {"writing: interrupted by a signal, then resumed", Call::Write, 1, EINTR, true},
        {"writing: a few bytes at a time, one write interrupted", Call::Write, 3, EINTR, true, true},
        {"syncing the file: disk error", Call::Fsync, 1, EIO, false},
        {"syncing the file: disk full", Call::Fsync, 1, ENOSPC, false},
        {"closing the file: disk error", Call::Close, 1, EIO, false},
        {"renaming: read-only file system", Call::Rename, 1, EROFS, false},
        {"renaming: folder denied", Call::Rename, 1, EACCES, false},
        {"renaming: disk error", Call::Rename, 1, EIO, false},
        // After the rename: the new file is in place and whole; only its survival of a
        // power cut is less certain.
        {"opening the folder to sync it: denied", Call::Open, 2, EACCES, true},
        {"syncing the folder: disk error", Call::Fsync, 2, EIO, true},
        {"closing the folder: disk error", Call::Close, 2, EIO, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.writeSaveFile(oldText);
        bool replaced;
        {
            InjectedFault fault(c.call, c.occurrence, c.error, c.shortWrites);
            replaced = writeSaveFile();
            EXPECT_TRUE(InjectedFault::happened());
        }
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(folder.readSaveFile(), c.replaced ? newText : oldText);
        EXPECT_EQ(namesIn("data"), namesBefore) << "a temporary file is left";
    }
}

// The player's read-only save is kept as it is, whoever runs the game.
TEST_F(SaveFileFailure, ReadOnlyFileIsLeftAlone) {
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    writeText("elsewhere/save", oldText);
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the file", [] { ASSERT_EQ(chmod("data/2.png", 0444), 0); }},
        {"the file, also executable", [] { ASSERT_EQ(chmod("data/2.png", 0555), 0); }},
        {"a linked file", [] {
             ASSERT_EQ(std::remove("data/2.png"), 0);
             ASSERT_EQ(symlink("../elsewhere/save", "data/2.png"), 0);
             ASSERT_EQ(chmod("elsewhere/save", 0400), 0);
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        make();
        const mode_t mode = permissions("data/2.png");
        EXPECT_FALSE(writeSaveFile());
        EXPECT_EQ(folder.readSaveFile(), oldText);
        EXPECT_EQ(permissions("data/2.png"), mode);
        EXPECT_EQ(namesIn("data"), namesBefore);
        EXPECT_EQ(namesIn("elsewhere"), (std::set<std::string>{".", "..", "save"}));
    }
}

// A chain of `count` links from data/2.png through elsewhere/ to elsewhere/deeper/save.
std::vector<std::pair<std::string, std::string>> chainOfLinks(int count) {
    std::vector<std::pair<std::string, std::string>> links = {{"data/2.png", "../elsewhere/link1"}};
    for (int i = 1; i < count; ++i)
        links.emplace_back("elsewhere/link" + std::to_string(i),
                           i + 1 < count ? "link" + std::to_string(i + 1) : "deeper/save");
    return links;
}

// A save kept elsewhere through a link is replaced where it lives, and the link stays.
TEST_F(SaveFileFailure, LinkedSaveIsReplacedWhereItLives) {
    const std::string outside = folder.path() + "/elsewhere";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // (link, what it holds)
        std::string file;                                        // where the chain ends
    };
    const Case cases[] = {
        {"relative link", {{"data/2.png", "../elsewhere/save"}}, "elsewhere/save"},
        {"absolute link", {{"data/2.png", outside + "/save"}}, "elsewhere/save"},
        {"a chain of links",
         {{"data/2.png", "../elsewhere/link"}, {"elsewhere/link", "deeper/save"}},
         "elsewhere/deeper/save"},
        // As many links as the system follows in one path: the game reads through them.
        {"a chain of 40 links", chainOfLinks(40), "elsewhere/deeper/save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(mkdir("elsewhere", 0755), 0);
        ASSERT_EQ(mkdir("elsewhere/deeper", 0755), 0);
        writeText(c.file, oldText);
        ASSERT_EQ(chmod(c.file.c_str(), 0640), 0);
        ASSERT_EQ(std::remove("data/2.png"), 0);
        for (const auto& [link, to] : c.links) ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0);

        EXPECT_TRUE(writeSaveFile());
        EXPECT_EQ(readText(c.file), newText);
        EXPECT_EQ(permissions(c.file), 0640u);
        for (const auto& [link, to] : c.links) {
            char held[4096] = {};
            EXPECT_EQ(readlink(link.c_str(), held, sizeof held - 1), ssize_t(to.size())) << link;
            EXPECT_EQ(held, to);
        }
        const std::string fileFolder = c.file.substr(0, c.file.rfind('/'));
        for (const std::string& name : namesIn(fileFolder.c_str()))
            EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) << name;
        EXPECT_EQ(namesIn("data"), namesBefore);

        std::error_code ignored;
        std::filesystem::remove_all("elsewhere", ignored);
        ASSERT_EQ(std::remove("data/2.png"), 0);
        writeText("data/2.png", oldText);
    }
}

// One link more than the system follows is a loop: the game could not read its save through
// it, and a save does not go past it.
TEST_F(SaveFileFailure, AChainOfLinksLongerThanTheSystemFollowsIsNotSavedThrough) {
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    ASSERT_EQ(mkdir("elsewhere/deeper", 0755), 0);
    writeText("elsewhere/deeper/save", oldText);
    ASSERT_EQ(std::remove("data/2.png"), 0);
    for (const auto& [link, to] : chainOfLinks(41)) ASSERT_EQ(symlink(to.c_str(), link.c_str()), 0);
    const int fd = open("data/2.png", O_RDONLY | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0) close(fd);
    ASSERT_LT(fd, 0);
    ASSERT_EQ(error, ELOOP) << "the system follows this chain";
    EXPECT_FALSE(writeSaveFile());
    EXPECT_EQ(readText("elsewhere/deeper/save"), oldText);
    for (const char* place : {"data", "elsewhere", "elsewhere/deeper"})
        for (const std::string& name : namesIn(place))
            EXPECT_FALSE(name.size() > 4 && name.compare(name.size() - 4, 4, ".new") == 0) << name;
}

// The new file gets the old one's permission bits, whatever the process's umask.
TEST_F(SaveFileFailure, KeepsPermissionBits) {
    const mode_t savedMask = umask(022);
    for (mode_t mode : {0600, 0640, 0664, 0606, 0751}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chmod("data/2.png", mode), 0);
        EXPECT_TRUE(writeSaveFile());
        EXPECT_EQ(permissions("data/2.png"), mode);
        EXPECT_EQ(folder.readSaveFile(), newText);
    }
    umask(savedMask);
}

// A first save, where there was no file, makes one as any program's new file is made:
// readable and writable by whoever the umask leaves, executable by no one.
TEST_F(SaveFileFailure, AFirstSaveMakesAnOrdinaryFileLessTheUmask) {
    const std::pair<mode_t, mode_t> cases[] = {{0, 0666}, {022, 0644}, {077, 0600}};
    for (auto [mask, mode] : cases) {
        SCOPED_TRACE(mask);
        ASSERT_EQ(std::remove("data/2.png"), 0);
        const mode_t savedMask = umask(mask);
        const bool written = writeSaveFile();
        umask(savedMask);
        EXPECT_TRUE(written);
        EXPECT_EQ(permissions("data/2.png"), mode);
        EXPECT_EQ(folder.readSaveFile(), newText);
        EXPECT_EQ(namesIn("data"), namesBefore);
    }
}

// A killed save's temporary file goes at the next save, and whatever is planted at a
// temporary name is removed as a name (a link, never what it leads to), never written
// through or into. What cannot be removed (another user's link in a shared folder, a
// folder) stays and stops nothing: every save has a name of its own.
TEST_F(SaveFileFailure, TemporaryNamesOfOtherSavesNeverStopOne) {
    struct Case {
        const char* name;
        std::function<void(const char* at)> make;
    };
    const Case cases[] = {
        {"a file left by a killed save", [](const char* at) { writeText(at, "17\n4\n"); }},
        {"a link to another file", [](const char* at) { ASSERT_EQ(symlink("../victim", at), 0); }},
        {"a link to nowhere", [](const char* at) { ASSERT_EQ(symlink("../nowhere", at), 0); }},
        {"a second name of another file", [](const char* at) { ASSERT_EQ(link("victim", at), 0); }},
        {"a folder", [](const char* at) { ASSERT_EQ(mkdir(at, 0755), 0); }},
    };
    for (const Case& c : cases) {
        for (const std::string& at : {DeadSavesTemporary, ownTemporary(), std::string("data/2.png.new"),
                                      ownWithoutSerial(), std::string(TooLongForAPid)}) {
            for (bool removable : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + " at " + at + (removable ? "" : ", not removable"));
                writeText("victim", "the player's own\n");
                folder.writeSaveFile(oldText);
                c.make(at.c_str());
                const std::string planted = readText(at);
                bool replaced;
                {
                    InjectedFault fault(Call::Unlink, removable ? 0 : 1, EPERM);
                    replaced = writeSaveFile();
                }
                EXPECT_TRUE(replaced);
                EXPECT_EQ(folder.readSaveFile(), newText);
                EXPECT_EQ(readText("victim"), "the player's own\n");
                EXPECT_FALSE(anythingAt("nowhere"));
                // Only this game's own pattern of names is ever removed, and never a folder.
                const bool ours = at == DeadSavesTemporary || at == ownTemporary();
                const bool goes = removable && ours && std::string(c.name) != "a folder";
                EXPECT_EQ(anythingAt(at), !goes);
                if (!goes) {
                    EXPECT_EQ(readText(at), planted);
                    std::error_code ignored;
                    std::filesystem::remove(at, ignored);
                }
                EXPECT_EQ(namesIn("data"), namesBefore);
            }
        }
    }
}

// When every temporary name a save tries is taken, the save fails: the old file stays, and
// what holds those names is neither written into nor renamed over the save.
TEST_F(SaveFileFailure, EveryTemporaryNameTakenFailsTheSaveAndKeepsTheOldFile) {
    static std::vector<std::string> taken;
    taken.clear();
    saveFileCalls.open = [](const char* path, int flags, mode_t mode) {
        // Someone else takes each name just before the save gets to it.
        if (flags & O_EXCL) {
            writeText(path, "someone else's\n");
            taken.push_back(path);
        }
        return ::open(path, flags, mode);
    };
    const bool written = writeSaveFile();
    restoreSaveFileCalls();
    EXPECT_FALSE(written);
    EXPECT_GT(taken.size(), 1u) << "a taken name is passed over for another";
    EXPECT_EQ(folder.readSaveFile(), oldText);
    for (const std::string& at : taken) {
        EXPECT_EQ(readText(at), "someone else's\n") << at;
        std::remove(at.c_str());
    }
    EXPECT_EQ(namesIn("data"), namesBefore);
}

// Only "<save>.<pid>.<serial>.new", each number plain digits, names a save's temporary file:
// a look-alike is no process's, so no save ever removes it as its own or a dead one's.
TEST(SaveFile, OnlyTheGamesOwnPatternNamesATemporaryFile) {
    struct Case {
        const char* entry;
        pid_t owner;
    };
    const Case cases[] = {
        {"2.png.1.5.new", 1},
        {"2.png.4242.123456.new", 4242},
        {"2.png.999999999.7.new", 999999999},
        {"2.png.1234567890.5.new", 0},  // longer than any pid
        {"2.png.1..new", 0},
        {"2.png..5.new", 0},
        {"2.png.1.5.new.new", 0},
        {"2.png.1.5.6.new", 0},
        {"2.png.+1.5.new", 0},
        {"2.png. 1.5.new", 0},
        {"2.png.-1.5.new", 0},
        {"2.png.1.-5.new", 0},
        {"2.png.1x.5.new", 0},
        {"2.png.1.5x.new", 0},
        {"2.png.1.5.neW", 0},
        {"2.png.1.5", 0},
        {"2.png.new", 0},
        {"2.pngx1.5.new", 0},
        {"x2.png.1.5.new", 0},
        {"3.png.1.5.new", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(temporaryFileOwner(c.entry, "2.png"), c.owner) << c.entry;
}

// A copy of the game that is still running may be in the middle of its own save: its
// temporary file is left alone.
TEST_F(SaveFileFailure, LeavesTheTemporaryFileOfACopyStillRunning) {
    const std::string running = "data/2.png." + std::to_string(getppid()) + ".3.new";
    writeText(running, "5\n");
    // Beside it, a killed save's file that goes. Finding its process gone leaves "no such
    // process" as the last error, whichever file is looked at first: the running copy's
    // file must be kept for what the check of its own process says.
    writeText(DeadSavesTemporary, "6\n");
    errno = ESRCH;
    EXPECT_TRUE(writeSaveFile());
    EXPECT_EQ(readText(running), "5\n");
    EXPECT_FALSE(anythingAt(DeadSavesTemporary));
}

}  // namespace
