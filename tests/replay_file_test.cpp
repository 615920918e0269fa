// The replay reader and writer on their own: every recorded game of the corpus reads and
// writes back byte for byte, and the reader's bounds hold exactly where the format puts them.
#include "save/replay_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Checks the pair that turns replay text into a Replay and back, readReplayText() and
// replayText(). Whole recorded games go through both and must come out unchanged; for the bounds,
// one short recorded game is altered in one place by the small helpers and read again. The reader
// answers with an empty string when it accepts a text and with a description of the problem
// otherwise. The helpers search for exact lines of that recorded game, and the expected line
// numbers count its lines, so changing the recording means changing these tests. Files are read in
// binary mode, as the comparison is byte for byte.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the reader's problem, empty on success. The size goes along with the pointer, so the
// text's length does not hang on a terminator.
std::string read(const std::string& text, Replay& replay) { return readReplayText(text.data(), text.size(), replay); }

TEST(ReplayFile, EveryRecordedGameReadsAndWritesBackAsItWas) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(QUOPZ_REPLAY_CORPUS)) {
        if (entry.path().extension() != ".qrp") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string text = readAll(entry.path());
        Replay replay;
        // A text that does not read leaves nothing worth writing back, so the test stops at that
        // file; a difference in the text written lets it go on to the next.
        ASSERT_EQ(read(text, replay), "");
        EXPECT_EQ(replayText(replay), text);
    }
    // Without this, a corpus folder holding no replays would pass with nothing checked.
    EXPECT_GT(files, 0);
}

// A short game of the corpus: a No-Miss game to its miss. Its lines, counted from 1: 8 the
// menus, 9 the game's state, 12 to 15 the inputs, 19 the end's counters, 20 its records.
std::string noMissGame() { return readAll(fs::path(QUOPZ_REPLAY_CORPUS) / "no-miss-to-its-miss.qrp"); }

// Changes the first match only, so callers put line breaks around the text they search for to pin
// it to one line. When it is not found, the test is marked failed and the text comes back
// unchanged, as replace() would throw at npos.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Repeats the item on one line: step 69, "wait" and 3 give "69 wait wait wait". An item may itself
// hold several inputs, so "+A -A" adds two each time.
std::string inputLine(int step, const std::string& item, int count) {
    std::string line = std::to_string(step);
    for (int i = 0; i < count; ++i) line += " " + item;
    return line + "\n";
}

// The game with its board's first cell replaced by `c`.
std::string firstCell(std::string game, char c) {
    // The text searched for is 7 characters with its line break, so at + 7 is the first cell.
    const size_t at = game.find("\nboard ");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) game[at + 7] = c;
    return game;
}

// The game with its state line ("play": mode, current player, players, time left, survival
// time, turns left, repeat phase, volume held, stars) replaced.
std::string withPlay(const std::string& game, const std::string& play) {
    return replaced(game, "\nplay 0 1 1 -3 26 0 0 0 103\n", "\nplay " + play + "\n");
}

// The game with its length ("end", in frames) replaced.
std::string withEnd(std::string game, int frames) {
    const size_t at = game.find("\nend ");
    EXPECT_NE(at, std::string::npos);
    if (at == std::string::npos) return game;
    // Starts one past the match, which itself begins with a line break. The line's closing break
    // is not part of what is replaced, so the next line stays separate.
    const size_t lineEnd = game.find('\n', at + 1);
    return game.replace(at, lineEnd - at, "\nend " + std::to_string(frames));
}

// The buttons' names, by the console's button number, as docs/replay-format.md gives them:
// a replay written by one build must read in another, whatever buttons it holds.
TEST(ReplayFile, EveryButtonReadsAndWritesByItsDocumentedName) {
    // The position in this list is the button's number, from Up at 0 to Click at 18. Renaming or
    // reordering a button in the program fails here, as it would make existing replays unreadable
    // or change their meaning.
    const char* const documented[] = {"Up",     "UpLeft", "Left", "DownLeft", "Down", "DownRight", "Right",
                                      "UpRight", "Start",  "Select", "L",     "R",    "A",         "B",
                                      "X",       "Y",      "VolUp",  "VolDown", "Click"};
    // Builds "20 +Up -Up +UpLeft -UpLeft" and so on: 19 names, 38 inputs, all in one step.
    std::string line = "20";
    for (const char* name : documented) line += std::string(" +") + name + " -" + name;
    Replay replay;
    ASSERT_EQ(read(replaced(noMissGame(), "\n20 -A\n", "\n" + line + "\n"), replay), "");
    std::vector<std::pair<platform::LogItem, int>> atStep20;
    for (const platform::LoggedInput& input : replay.input.inputs)
        if (input.step == 20) atStep20.push_back({input.item, input.value});
    // The loop below indexes up to the last pair, so a wrong count has to stop the test first.
    ASSERT_EQ(atStep20.size(), 2 * std::size(documented));
    for (int button = 0; button < int(std::size(documented)); ++button) {
        SCOPED_TRACE(documented[button]);
        // The inputs keep the order of the line, a press and then its release: button 2, Left, is
        // at 4 and 5.
        EXPECT_EQ(atStep20[2 * button], std::make_pair(platform::LogItem::Press, button));
        EXPECT_EQ(atStep20[2 * button + 1], std::make_pair(platform::LogItem::Release, button));
    }
    EXPECT_NE(replayText(replay).find("\n" + line + "\n"), std::string::npos) << "written back by the same names";
}

TEST(ReplayFile, EachBoundHoldsWhereTheFormatPutsIt) {
    const std::string game = noMissGame();
    // This string and the next are kept in variables because the table stores pointers from their
    // c_str(), which are good only while the strings live.
    const std::string outOfRange = "line 9: a value of \"play\" is out of range";
    // The case gives 34 characters, 32 of them x and then "yz"; the message must stop after the
    // 32.
    const std::string unknownInput = "\"" + std::string(32, 'x') + "\" is no input";
    // Two limits meet in the cases of a day. A day is 30 * 60 * 60 * 24 = 2592000 frames, and the
    // end may come at most 1800 frames after the last input. The added tick at 2590200 is exactly
    // 1800 before the end, so only the length is on trial; for the game a frame longer the tick
    // moves to 2590201 to keep that distance.
    const struct {
        const char* name;
        // The size cases pad the game with line breaks up to 8 MiB, 8388608 bytes, and one more.
        // Blank lines after the end are allowed, so the padding itself is no reason for a refusal.
        std::string text;
        const char* problem;  // "" when the text must read
    } cases[] = {
        {"six players", replaced(game, "\nmenus 2 20\n", "\nmenus 6 20\n"), ""},
        {"seven players", replaced(game, "\nmenus 2 20\n", "\nmenus 7 20\n"), "line 8: 2 to 6 players"},
        {"a turn limit of 50", replaced(game, "\nmenus 2 20\n", "\nmenus 2 50\n"), ""},
        {"a turn limit of 51", replaced(game, "\nmenus 2 20\n", "\nmenus 2 51\n"), "line 8"},
        {"rules version 0", replaced(game, "\nrules 2\n", "\nrules 0\n"), "line 2: a bad \"rules\""},
        {"format 0", replaced(game, "quopz-replay 2\n", "quopz-replay 0\n"), "not a Quopz replay"},
        {"six players playing", replaced(game, "\nplay 0 1 1 ", "\nplay 0 1 6 "), ""},
        {"seven players playing", replaced(game, "\nplay 0 1 1 ", "\nplay 0 1 7 "), "line 9"},
        {"the volume held up", replaced(game, " 26 0 0 0 103\n", " 26 0 0 3 103\n"), ""},
        {"the volume held beyond a step", replaced(game, " 26 0 0 0 103\n", " 26 0 0 4 103\n"), "line 9"},
        {"a player numbered 7 at the end", replaced(game, "\ncounters 1 0 1 1\n", "\ncounters 1 0 1 7\n"),
         "line 19: no such player"},
        {"a line after the end", game + "board\n", "line 21: more after the end"},
        {"4096 inputs in a step", replaced(game, "68 +Right\n", "68 +Right\n" + inputLine(69, "wait", 4096)), ""},
        {"4097 inputs in a step", replaced(game, "68 +Right\n", "68 +Right\n" + inputLine(69, "wait", 4097)),
         "too many inputs in one step"},
        {"two waits in one word", replaced(game, "68 +Right\n", "68 +Right wait*2\n"), ""},
        {"one wait written as a count", replaced(game, "68 +Right\n", "68 +Right wait*1\n"), "line 15"},
        {"a control character on line 3", replaced(game, "\nversion 1.0.0\n", "\nversion 1.0.\x01\n"),
         "line 3: the file is not text"},
        {"lines ending in CR LF", [&game] {
             // The lambda is called on the spot and gives the same game with a carriage return
             // before each line break.
             std::string crlf;
             for (char c : game) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return crlf;
         }(), ""},
        {"the clock at 2^40 seconds", replaced(game, "\nclock 1700000012 1700000013\n", "\nclock 1099511627776\n"), ""},
        {"the clock beyond 2^40 seconds", replaced(game, "\nclock 1700000012 1700000013\n", "\nclock 1099511627777\n"),
         "line 10: a clock reading is out of range"},
        {"an unknown input, named by its first 32 characters",
         replaced(game, "68 +Right\n", "68 +Right " + std::string(32, 'x') + "yz\n"),
         unknownInput.c_str()},
        {"blank lines after the end", game + "\n\n", ""},
        {"a game of a day at 30 frames a second",
         withEnd(replaced(game, "68 +Right\n", "68 +Right\n2590200 tick:0\n"), 30 * 60 * 60 * 24), ""},
        {"a game a frame longer",
         withEnd(replaced(game, "68 +Right\n", "68 +Right\n2590201 tick:0\n"), 30 * 60 * 60 * 24 + 1), "line 17"},
        // A game hands back within frames of its last input: a claimed end far beyond it
        // would keep a verification busy for nothing.
        {"the end a minute after the last input", withEnd(game, 68 + 1800), ""},
        {"the end a frame later", withEnd(game, 68 + 1801), "line 16: the game ends 1801 frames after its last input"},
        {"a day after the last input", withEnd(game, 30 * 60 * 60 * 24), "after its last input"},
        {"a button of no name", replaced(game, "68 +Right\n", "68 +Right +Nope\n"), "\"+Nope\" is no input"},
        {"a file of 8 MiB", game + std::string((8u << 20) - game.size(), '\n'), ""},
        {"a file a byte larger", game + std::string((8u << 20) + 1 - game.size(), '\n'),
         "the file is larger than any replay"},
        {"a seed of 0", replaced(game, "\nseed 57757754\n", "\nseed 0\n"), ""},
        {"a seed in 18 digits", replaced(game, "\nseed 57757754\n", "\nseed 000000000057757754\n"), ""},
        {"a seed in 19 digits", replaced(game, "\nseed 57757754\n", "\nseed 0000000000057757754\n"), "line 6"},
        {"a cell holding 6", firstCell(game, '6'), ""},
        {"a cell holding 7", firstCell(game, '7'), "a cell holds 0 to 6"},
        {"a cell holding /", firstCell(game, '/'), "a cell holds 0 to 6"},
        {"a file ending after its inputs", game.substr(0, game.find("\nboard ") + 1),
         "the file ends before its \"board\" line"},
        // Each value of the state at its edges, in range and one beyond.
        {"the last mode", withPlay(game, "5 1 1 -3 26 0 0 0 103"), ""},
        {"a mode below the first", withPlay(game, "-1 1 1 -3 26 0 0 0 103"), outOfRange.c_str()},
        {"a mode beyond the last", withPlay(game, "6 1 1 -3 26 0 0 0 103"), outOfRange.c_str()},
        {"player 0 and player 6 current", withPlay(game, "0 0 6 -3 26 0 0 0 103"), ""},
        {"player -1 current", withPlay(game, "0 -1 1 -3 26 0 0 0 103"), outOfRange.c_str()},
        {"player 7 current", withPlay(game, "0 7 1 -3 26 0 0 0 103"), outOfRange.c_str()},
        {"no players playing", withPlay(game, "0 1 0 -3 26 0 0 0 103"), outOfRange.c_str()},
        {"the repeat phase 1", withPlay(game, "0 1 1 -3 26 0 1 0 103"), ""},
        {"a repeat phase of -1", withPlay(game, "0 1 1 -3 26 0 -1 0 103"), outOfRange.c_str()},
        {"a repeat phase of 2", withPlay(game, "0 1 1 -3 26 0 2 0 103"), outOfRange.c_str()},
        {"the volume held down", withPlay(game, "0 1 1 -3 26 0 0 -3 103"), ""},
        {"the volume held down beyond a step", withPlay(game, "0 1 1 -3 26 0 0 -4 103"), outOfRange.c_str()},
        {"no stars", withPlay(game, "0 1 1 -3 26 0 0 0 0"), ""},
        {"a screen of stars", withPlay(game, "0 1 1 -3 26 0 0 0 15360"), ""},
        {"-1 stars", withPlay(game, "0 1 1 -3 26 0 0 0 -1"), outOfRange.c_str()},
        {"more stars than a screen holds", withPlay(game, "0 1 1 -3 26 0 0 0 15361"), outOfRange.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replay replay;
        const std::string problem = read(c.text, replay);
        // Accepted cases need a comparison of their own: an empty string is found in any text, so
        // the search below would pass whatever the reader said.
        if (*c.problem == '\0') {
            EXPECT_EQ(problem, "");
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

TEST(ReplayFile, WaitsAreCountedAsWrittenAndAFullStepWritesBackWhole) {
    const std::string game = noMissGame();
    Replay replay;
    // (Each after an input of another kind in the same line.)
    ASSERT_EQ(read(replaced(game, "68 +Right\n", "68 +Right wait*5 -Right wait\n"), replay), "");
    const platform::ConsoleLog& log = replay.input;
    ASSERT_GE(log.inputs.size(), 4u);
    // The line's inputs are +Right, five waits, -Right and one wait. The five waits make one entry
    // with the value 5, so they are third from the end and the single wait is last.
    const platform::LoggedInput& five = log.inputs[log.inputs.size() - 3];
    const platform::LoggedInput& one = log.inputs.back();
    EXPECT_EQ(one.item, platform::LogItem::Wait);
    EXPECT_EQ(one.value, 1);
    EXPECT_EQ(five.item, platform::LogItem::Wait);
    EXPECT_EQ(five.value, 5);

    // A step of as many inputs as a line may hold stays one line when written.
    const std::string full = replaced(game, "68 +Right\n", "68 +Right\n" + inputLine(69, "+A -A", 2048));
    // 2048 times "+A -A" is 4096 inputs, the most a step may hold.
    ASSERT_EQ(read(full, replay), "");
    // Equal text shows that the writer neither split the step over two lines nor dropped an input
    // at the limit.
    EXPECT_EQ(replayText(replay), full);
}

}  // namespace
