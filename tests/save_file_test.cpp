#include "menus/menu_model.h"
#include "save/save_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <climits>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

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
        EXPECT_EQ(optionEntry(QuopSpeedEntry).value, c.speedEntry);
        EXPECT_EQ(optionEntry(QuopSetEntry).value, settings.quopSet);
        EXPECT_EQ(optionEntry(VolumeEntry).value, settings.volume);
    }
}

TEST(SaveFile, MissingFileIsReportedAndChangesNothing) {
    GameFolder folder({"2.png"});
    resetState(before());
    EXPECT_FALSE(readSaveFile());
    EXPECT_EQ(currentFields(), before());
}

TEST(SaveFile, WritesEveryFieldAndReadsItBack) {
    // The Quop Speed entry decides what is written, whatever quopSpeed held.
    const std::pair<int, int> speeds[] = {{1, 2}, {2, 4}, {3, 8}};
    for (auto [entry, speed] : speeds) {
        SCOPED_TRACE(entry);
        GameFolder folder({"2.png"});
        // A temporary file left by a crash must not get in the way.
        folder.writeSaveFile("");
        std::rename("data/2.png", "data/2.png.new");

        Fields written{};
        for (int i = 0; i < FieldCount; ++i) written[i] = i * 1237 - 9000;
        written[0] = INT_MAX;
        written[5] = INT_MIN;
        written[2] = 1;
        resetState(written);
        optionEntry(QuopSpeedEntry).value = entry;
        written[1] = speed;

        ASSERT_TRUE(writeSaveFile());
        EXPECT_EQ(folder.readSaveFile(), fileText(written));
        EXPECT_FALSE(exists("data/2.png.new"));

        resetState(before());
        ASSERT_TRUE(readSaveFile());
        EXPECT_EQ(currentFields(), written);
        EXPECT_EQ(optionEntry(QuopSpeedEntry).value, entry);
    }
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
        resetState(fresh);
        optionEntry(QuopSpeedEntry).value = 2;
    }
    GameFolder folder;
    std::string oldText;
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
    EXPECT_FALSE(exists("data/2.png.new"));
}

TEST_F(SaveFileFailure, TemporaryFileCannotBeCreated) {
    // Permissions do not stop root, but nothing can open a folder for writing.
    ASSERT_EQ(mkdir("data/2.png.new", 0755), 0);
    EXPECT_FALSE(writeSaveFile());
    EXPECT_EQ(folder.readSaveFile(), oldText);
}

TEST_F(SaveFileFailure, ReplacingTheFileFails) {
    // The save file's path held by a non-empty folder: the rename over it fails.
    std::remove("data/2.png");
    ASSERT_EQ(mkdir("data/2.png", 0755), 0);
    ASSERT_EQ(mkdir("data/2.png/keep", 0755), 0);
    EXPECT_FALSE(writeSaveFile());
    EXPECT_FALSE(exists("data/2.png.new"));
    EXPECT_TRUE(exists("data/2.png/keep"));
}

}  // namespace
