#include "save/replay_file.h"

#include "platform/buttons.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string_view>
#include <vector>

using platform::LogItem;
using platform::LoggedInput;

namespace {

constexpr const char* ButtonNames[Buttons::Count] = {
    "Up", "UpLeft", "Left", "DownLeft", "Down", "DownRight", "Right", "UpRight", "Start", "Select",
    "L",  "R",      "A",    "B",        "X",    "Y",         "VolUp", "VolDown", "Click",
};

constexpr const char* GameNames[] = {"FreePlay", "FixedTimer", "RelativeTimer", "NoMiss",
                                     "MultiPlayer", "Level", "Tutorial"};

// Bounds of what a replay may hold, beyond which no game of this one can go.
constexpr int MaxClockReadings = 16;
constexpr int MaxItemsInLine = 4096;
constexpr int MaxWaits = 1000000;
constexpr long long MaxCount = 1000000000;  // shots, quops, seconds on the clock
constexpr long long MaxClock = 1LL << 40;   // seconds since 1970: far beyond any date

void appendNumbers(std::string& text, const char* label, const int* values, std::size_t count) {
    text += label;
    char number[16];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(number, sizeof number, " %d", values[i]);
        text += number;
    }
    text += '\n';
}

std::string itemToken(const LoggedInput& input) {
    char token[48];
    switch (input.item) {
        case LogItem::Press: return std::string("+") + ButtonNames[input.value];
        case LogItem::Release: return std::string("-") + ButtonNames[input.value];
        case LogItem::Quit: return "quit";
        case LogItem::Leave: return "leave";
        case LogItem::Tick: return "tick:" + std::to_string(input.value);
        case LogItem::Wait:
            if (input.value == 1) return "wait";
            std::snprintf(token, sizeof token, "wait*%d", input.value);
            return token;
        case LogItem::Check:
            std::snprintf(token, sizeof token, "shot:%d:%08x", input.value, unsigned(input.check));
            return token;
    }
    return "?";
}

// --- Reading -----------------------------------------------------------------------------

// The text, line by line as the reading goes: no table of lines is built, so a file of
// a million empty lines costs no more memory than the file itself.
struct Reader {
    std::string_view rest;  // what follows the lines taken
    std::string_view line;  // the last line taken
    std::size_t at = 0;     // lines taken
    std::string problem;

    bool more() const { return !rest.empty(); }
    // The next line, without taking it.
    std::string_view peek() const {
        std::string_view next = rest.substr(0, rest.find('\n'));
        if (!next.empty() && next.back() == '\r') next.remove_suffix(1);
        return next;
    }
    std::string_view take() {
        line = peek();
        const std::size_t end = rest.find('\n');
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        at += 1;
        return line;
    }
    bool fail(const std::string& what) {
        if (problem.empty()) problem = "line " + std::to_string(at) + ": " + what;
        return false;
    }
};

std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t from = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > from) words.push_back(line.substr(from, i - from));
    }
    return words;
}

// A decimal number within [low, high]: an optional minus sign, then at most 18 digits (any
// 18 fit in a long long).
bool readNumber(std::string_view word, long long low, long long high, long long& value) {
    std::size_t i = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (negative) i = 1;
    if (i == word.size() || word.size() - i > 18) return false;
    long long magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        magnitude = magnitude * 10 + (word[i] - '0');
    }
    value = negative ? -magnitude : magnitude;
    return value >= low && value <= high;
}

bool readInt(std::string_view word, long long low, long long high, int& value) {
    long long v;
    if (!readNumber(word, low, high, v)) return false;
    value = int(v);
    return true;
}

// The next line, which must start with `label`; its other words go to `words`.
bool expectLine(Reader& r, const char* label, std::vector<std::string_view>& words) {
    if (!r.more()) {
        r.at += 1;
        return r.fail(std::string("the file ends before its \"") + label + "\" line");
    }
    words = splitWords(r.take());
    if (words.empty() || words[0] != label) return r.fail(std::string("expected the \"") + label + "\" line");
    words.erase(words.begin());
    return true;
}

// A line of exactly `count` numbers, each within [low, high].
bool numbersLine(Reader& r, const char* label, int* values, std::size_t count, long long low, long long high) {
    std::vector<std::string_view> words;
    if (!expectLine(r, label, words)) return false;
    if (words.size() != count)
        return r.fail(std::string("\"") + label + "\" needs " + std::to_string(count) + " numbers");
    for (std::size_t i = 0; i < count; ++i)
        if (!readInt(words[i], low, high, values[i]))
            return r.fail(std::string("\"") + label + "\": number " + std::to_string(i + 1) + " is out of range");
    return true;
}

bool printable(std::string_view text) {
    for (char c : text)
        if (c < ' ' || c > '~') return false;
    return true;
}

// The rest of a line after its label, as text.
bool textLine(Reader& r, const char* label, std::string& value) {
    std::vector<std::string_view> words;
    if (!expectLine(r, label, words)) return false;
    const std::string_view line = r.line;
    value = std::string(line.substr(std::min(line.size(), std::string_view(label).size() + 1)));
    if (value.empty() || value.size() > 64 || !printable(value)) return r.fail(std::string("a bad \"") + label + "\"");
    return true;
}

int buttonNamed(std::string_view name) {
    for (int b = 0; b < Buttons::Count; ++b)
        if (name == ButtonNames[b]) return b;
    return -1;
}

bool readItem(std::string_view word, LoggedInput& input) {
    if (word.size() > 1 && (word[0] == '+' || word[0] == '-')) {
        input.item = word[0] == '+' ? LogItem::Press : LogItem::Release;
        input.value = buttonNamed(word.substr(1));
        return input.value >= 0;
    }
    if (word == "quit") input.item = LogItem::Quit;
    else if (word == "leave") input.item = LogItem::Leave;
    else if (word == "wait") input = {input.step, LogItem::Wait, 1, 0};
    else if (word.substr(0, 5) == "wait*") {
        input.item = LogItem::Wait;
        return readInt(word.substr(5), 2, MaxWaits, input.value);
    } else if (word.substr(0, 5) == "tick:") {
        input.item = LogItem::Tick;
        return readInt(word.substr(5), 0, MaxItemsInLine, input.value);
    } else if (word.substr(0, 5) == "shot:") {
        const std::string_view rest = word.substr(5);
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return false;
        const std::string_view hex = rest.substr(colon + 1);
        if (hex.size() != 8) return false;
        uint32_t check = 0;
        for (char c : hex) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            check = check << 4 | uint32_t(d);
        }
        input.item = LogItem::Check;
        input.check = check;
        return readInt(rest.substr(0, colon), 1, MaxCount, input.value);
    } else {
        return false;
    }
    return true;
}

bool inputLineFollows(const Reader& r) {
    if (!r.more()) return false;
    const std::string_view next = r.peek();
    return !next.empty() && next[0] != 'e';
}

// The words after the step of every input line to come: the inputs are stored at once, never
// in a table grown by doubling, which would take twice the memory they need.
std::size_t itemsAhead(Reader r) {
    std::size_t items = 0;
    while (inputLineFollows(r)) {
        const std::string_view line = r.take();
        std::size_t words = 0;
        for (std::size_t i = 0; i < line.size(); ++i) words += line[i] != ' ' && (i == 0 || line[i - 1] == ' ');
        items += words > 0 ? words - 1 : 0;
    }
    return items;
}

bool readInputs(Reader& r, Replay& replay) {
    std::vector<std::string_view> words;
    if (!expectLine(r, "input", words)) return false;
    if (!words.empty()) return r.fail("\"input\" stands alone");
    replay.input.inputs.reserve(itemsAhead(r));
    int lastStep = -1;
    while (inputLineFollows(r)) {
        words = splitWords(r.take());
        if (words.size() < 2) return r.fail("an input line needs a step and its inputs");
        if (words.size() > MaxItemsInLine + 1) return r.fail("too many inputs in one step");
        LoggedInput input;
        if (!readInt(words[0], 0, MaxReplaySteps, input.step)) return r.fail("the step is out of range");
        // A frame with more inputs than a line holds goes on in the next line.
        if (input.step < lastStep) return r.fail("the frames must rise from line to line");
        lastStep = input.step;
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (!readItem(words[i], input)) return r.fail("\"" + std::string(words[i].substr(0, 32)) + "\" is no input");
            replay.input.inputs.push_back(input);
        }
    }
    int steps[1];
    if (!numbersLine(r, "end", steps, 1, 0, MaxReplaySteps)) return false;
    replay.input.steps = steps[0];
    if (lastStep > replay.input.steps) return r.fail("inputs after the game's end");
    // A game hands back to the menus within frames of its last input (a button, a tick of
    // its clock): a file that claims hours beyond its inputs would keep a verification
    // busy for nothing.
    if (replay.input.steps - lastStep > MaxFramesAfterLastInput)
        return r.fail("the game ends " + std::to_string(replay.input.steps - std::max(lastStep, 0)) +
                      " frames after its last input; a game ends within " +
                      std::to_string(MaxFramesAfterLastInput) + " frames of it");
    return true;
}

bool readGame(Reader& r, Replay& replay) {
    std::vector<std::string_view> words;
    if (!expectLine(r, "game", words)) return false;
    for (int g = 0; g < int(sizeof GameNames / sizeof *GameNames); ++g) {
        if (words.empty() || words[0] != GameNames[g]) continue;
        replay.game = ReplayGame(g);
        if (replay.game != ReplayGame::Level) return words.size() == 1 || r.fail("a bad \"game\"");
        if (words.size() != 2 || !readInt(words[1], 1, LevelCount, replay.level))
            return r.fail("a level is numbered 1 to 25");
        return true;
    }
    return r.fail("no such game");
}

}  // namespace

std::string replayGameName(const Replay& replay) {
    std::string name = GameNames[int(replay.game)];
    if (replay.game == ReplayGame::Level) name += " " + std::to_string(replay.level);
    return name;
}

std::string replayText(const Replay& replay) {
    std::string text;
    char line[128];
    std::snprintf(line, sizeof line, "quopz-replay %d\nrules %d\n", ReplayFormatVersion, RulesVersion);
    text += line;
    text += "version " + replay.version + "\n";
    text += "date " + replay.date + "\n";
    text += "game " + replayGameName(replay) + "\n";
    std::snprintf(line, sizeof line, "seed %d\n", replay.start.seed);
    text += line;
    const ReplayStart& s = replay.start;
    appendNumbers(text, "save", s.save.data(), s.save.size());
    const int menus[] = {s.players, s.turnLimit};
    appendNumbers(text, "menus", menus, 2);
    const int play[] = {s.mode,     s.currentPlayer, s.playerCount, s.timeLeft, s.survivalTime,
                        s.turnsLeft, s.repeatPhase,  s.volumeDelta, s.stars};
    appendNumbers(text, "play", play, 9);
    text += "clock";
    for (long long reading : replay.input.clock) {
        std::snprintf(line, sizeof line, " %lld", reading);
        text += line;
    }
    text += "\ninput\n";
    const auto& inputs = replay.input.inputs;
    for (std::size_t i = 0; i < inputs.size();) {
        text += std::to_string(inputs[i].step);
        const int step = inputs[i].step;
        for (int n = 0; i < inputs.size() && inputs[i].step == step && n < MaxItemsInLine; ++i, ++n)
            text += " " + itemToken(inputs[i]);
        text += '\n';
    }
    const ReplayEnd& e = replay.end;
    std::snprintf(line, sizeof line, "end %d\nboard ", replay.input.steps);
    text += line;
    for (int kind : e.board) text += char('0' + (kind >= 0 && kind <= 6 ? kind : 0));
    text += '\n';
    appendNumbers(text, "scores", e.scores.data(), e.scores.size());
    const int counters[] = {e.shots, e.quopsExploded, e.consecutiveMisses, e.currentPlayer};
    appendNumbers(text, "counters", counters, 4);
    appendNumbers(text, "saved", e.save.data(), e.save.size());
    return text;
}

std::string readReplayText(const char* text, std::size_t size, Replay& replay) {
    replay = Replay{};
    if (size == 0) return "the file is empty";
    if (size > MaxReplayBytes) return "the file is larger than any replay (" + std::to_string(MaxReplayBytes) + " bytes)";
    // Every line ends with a line feed: a file cut anywhere else is cut short.
    if (text[size - 1] != '\n') return "the file is cut short";
    // Text alone, checked before anything is read, so a line number names the first fault.
    const std::string_view all(text, size - 1);
    std::size_t lineNumber = 1;
    for (std::size_t from = 0; from <= all.size(); ++lineNumber) {
        std::size_t end = all.find('\n', from);
        if (end == std::string_view::npos) end = all.size();
        std::string_view line = all.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!printable(line)) return "line " + std::to_string(lineNumber) + ": the file is not text";
        from = end + 1;
    }
    Reader r;
    r.rest = all;

    std::vector<std::string_view> words;
    if (!expectLine(r, "quopz-replay", words) || words.size() != 1) return r.problem.empty() ? "not a Quopz replay" : "not a Quopz replay (" + r.problem + ")";
    int format, rules;
    if (!readInt(words[0], 1, INT_MAX, format)) return "not a Quopz replay";
    if (format != ReplayFormatVersion)
        return "a replay in format " + std::to_string(format) + "; this Quopz reads format " + std::to_string(ReplayFormatVersion);
    if (!expectLine(r, "rules", words)) return r.problem;
    if (words.size() != 1 || !readInt(words[0], 1, INT_MAX, rules)) return "line 2: a bad \"rules\"";
    if (rules != RulesVersion)
        return "a replay of rules version " + std::to_string(rules) + "; this Quopz plays rules version " +
               std::to_string(RulesVersion);

    ReplayStart& s = replay.start;
    ReplayEnd& e = replay.end;
    int seed[1], menus[2], play[9];
    const bool ok =
        textLine(r, "version", replay.version) && textLine(r, "date", replay.date) && readGame(r, replay) &&
        numbersLine(r, "seed", seed, 1, 0, INT_MAX) &&
        numbersLine(r, "save", s.save.data(), s.save.size(), INT_MIN, INT_MAX) &&
        numbersLine(r, "menus", menus, 2, 2, 50) && numbersLine(r, "play", play, 9, -MaxCount, MaxCount);
    if (!ok) return r.problem;
    s.seed = seed[0];
    s.players = menus[0];
    s.turnLimit = menus[1];
    if (s.players > 6) return "line 8: 2 to 6 players";
    s.mode = play[0];
    s.currentPlayer = play[1];
    s.playerCount = play[2];
    s.timeLeft = play[3];
    s.survivalTime = play[4];
    s.turnsLeft = play[5];
    s.repeatPhase = play[6];
    s.volumeDelta = play[7];
    s.stars = play[8];
    if (s.mode < 0 || s.mode >= ReplayModeCount || s.currentPlayer < 0 || s.currentPlayer > 6 || s.playerCount < 1 ||
        s.playerCount > 6 || s.repeatPhase < 0 || s.repeatPhase > 1 || s.volumeDelta < -3 || s.volumeDelta > 3 ||
        s.stars < 0 || s.stars > ReplayMaxStars)
        return "line 9: a value of \"play\" is out of range";

    if (!expectLine(r, "clock", words)) return r.problem;
    if (words.size() > MaxClockReadings) return "line 10: too many clock readings";
    for (std::string_view w : words) {
        long long reading;
        if (!readNumber(w, 0, MaxClock, reading)) return "line 10: a clock reading is out of range";
        replay.input.clock.push_back(reading);
    }
    if (!readInputs(r, replay)) return r.problem;

    if (!expectLine(r, "board", words)) return r.problem;
    if (words.size() != 1 || words[0].size() != 100) return "line " + std::to_string(r.at) + ": the board has 100 cells";
    for (int i = 0; i < 100; ++i) {
        const char c = words[0][i];
        if (c < '0' || c > '6') return "line " + std::to_string(r.at) + ": a cell holds 0 to 6";
        e.board[i] = c - '0';
    }
    int counters[4];
    if (!numbersLine(r, "scores", e.scores.data(), e.scores.size(), INT_MIN, INT_MAX) ||
        !numbersLine(r, "counters", counters, 4, 0, MaxCount) ||
        !numbersLine(r, "saved", e.save.data(), e.save.size(), INT_MIN, INT_MAX))
        return r.problem;
    e.shots = counters[0];
    e.quopsExploded = counters[1];
    e.consecutiveMisses = counters[2];
    e.currentPlayer = counters[3];
    if (e.currentPlayer > 6) return "line " + std::to_string(r.at - 1) + ": no such player";
    while (r.more() && r.peek().empty()) r.take();
    if (r.more()) return "line " + std::to_string(r.at + 1) + ": more after the end";
    return "";
}

std::string readReplayFile(const std::string& path, Replay& replay) {
    std::string text;
    const std::string problem = readRegularFile(path.c_str(), MaxReplayBytes, text);
    return problem.empty() ? readReplayText(text.data(), text.size(), replay) : problem;
}
