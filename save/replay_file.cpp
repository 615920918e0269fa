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

// A button's number is its index here, for writing and for reading alike. Moving or respelling a
// name changes what files already written mean, or makes them unreadable.
constexpr const char* ButtonNames[Buttons::Count] = {
    "Up", "UpLeft", "Left", "DownLeft", "Down", "DownRight", "Right", "UpRight", "Start", "Select",
    "L",  "R",      "A",    "B",        "X",    "Y",         "VolUp", "VolDown", "Click",
};

// The index is cast to and from ReplayGame, so the order must follow that enum.
constexpr const char* GameNames[] = {"FreePlay", "FixedTimer", "RelativeTimer", "NoMiss",
                                     "MultiPlayer", "Level", "Tutorial"};

// Bounds of what a replay may hold, beyond which no game of this one can go.
constexpr int MaxClockReadings = 16;
// The writer starts another line for the same step at this count and the reader refuses a longer
// line. It also bounds the number in a "tick:" item.
constexpr int MaxItemsInLine = 4096;
constexpr int MaxWaits = 1000000;
// Stays below INT_MAX, so a number within it survives the narrowing in readInt.
constexpr long long MaxCount = 1000000000;  // shots, quops, seconds on the clock
constexpr long long MaxClock = 1LL << 40;   // seconds since 1970: far beyond any date

using Values = std::vector<const int*>;

void appendNumbers(std::string& text, const char* label, const Values& values) {
    text += label;
    char number[16];
    for (const int* value : values) {
        std::snprintf(number, sizeof number, " %d", *value);
        text += number;
    }
    text += '\n';
}

// The spelling that readItem takes back: a Wait of 1 is "wait" and of 3 is "wait*3"; a Check of
// shot 5 with check 0x2a is "shot:5:0000002a". For Press and Release the value indexes ButtonNames
// unchecked, so it must be a valid button number.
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
    // Both views point into the text given to readReplayText and own nothing, so that text must
    // outlive the reader and the words split from its lines.
    std::string_view rest;  // what follows the lines taken
    std::string_view line;  // the last line taken
    // Also the number, from 1, of the last line taken, which fail puts into its message.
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
    bool fail(const std::string& what) { return failAt(at, what); }
    bool failAt(std::size_t number, const std::string& what) {
        if (problem.empty()) problem = "line " + std::to_string(number) + ": " + what;
        return false;
    }
};

// Spaces alone separate words, and a run of them counts as one, so leading or trailing spaces make
// no empty words. The words are views into `line`.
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
    // An empty word and a lone "-" both end here, having no digits. The length is checked before
    // the loop so that the multiplication below cannot overflow.
    if (i == word.size() || word.size() - i > 18) return false;
    long long magnitude = 0;
    for (; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9') return false;
        magnitude = magnitude * 10 + (word[i] - '0');
    }
    // Set even when the range check then fails, so a caller must not use it after false.
    value = negative ? -magnitude : magnitude;
    return value >= low && value <= high;
}

// Unlike readNumber, leaves `value` alone on failure. The bounds must lie within int, or the cast
// could change a number that passed.
bool readInt(std::string_view word, long long low, long long high, int& value) {
    long long v;
    if (!readNumber(word, low, high, v)) return false;
    value = int(v);
    return true;
}

// The next line, which must start with `label`; its other words go to `words`.
bool expectLine(Reader& r, const char* label, std::vector<std::string_view>& words) {
    if (!r.more()) {
        // Counts one line past the end, so the message names the line that should have been there.
        r.at += 1;
        return r.fail(std::string("the file ends before its \"") + label + "\" line");
    }
    words = splitWords(r.take());
    if (words.empty() || words[0] != label) return r.fail(std::string("expected the \"") + label + "\" line");
    // Drops the label, so words[0] is the first value from here on.
    words.erase(words.begin());
    return true;
}

// A line of exactly as many numbers as `values` has, each within [low, high], into them.
bool numbersLine(Reader& r, const char* label, long long low, long long high, const std::vector<int*>& values) {
    std::vector<std::string_view> words;
    if (!expectLine(r, label, words)) return false;
    if (words.size() != values.size())
        return r.fail(std::string("\"") + label + "\" needs " + std::to_string(values.size()) + " numbers");
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!readInt(words[i], low, high, *values[i]))
            return r.fail(std::string("\"") + label + "\": number " + std::to_string(i + 1) + " is out of range");
    return true;
}

// Refuses tabs and other control characters, and bytes from 0x80 up whether char is signed (they
// are below ' ') or unsigned (they are above '~').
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
    // Cuts the value from the raw line, because joining the split words would lose repeated
    // spaces. For "version 1.2" it skips 7 letters and a space. A bare "date" has 4 characters and
    // would skip 5; min holds that to 4, and the empty value is refused below.
    value = std::string(line.substr(std::min(line.size(), std::string_view(label).size() + 1)));
    if (value.empty() || value.size() > 64 || !printable(value)) return r.fail(std::string("a bad \"") + label + "\"");
    return true;
}

// The match is exact, capitals included; -1 tells readItem that the word is no button.
int buttonNamed(std::string_view name) {
    for (int b = 0; b < Buttons::Count; ++b)
        if (name == ButtonNames[b]) return b;
    return -1;
}

// The reverse of itemToken. It leaves `input.step` as the caller set it, because one LoggedInput
// serves all the words of a line.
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
        // Starts at 2, since a single wait is spelled "wait".
        return readInt(word.substr(5), 2, MaxWaits, input.value);
    } else if (word.substr(0, 5) == "tick:") {
        input.item = LogItem::Tick;
        return readInt(word.substr(5), 0, MaxItemsInLine, input.value);
    } else if (word.substr(0, 5) == "shot:") {
        const std::string_view rest = word.substr(5);
        const std::size_t colon = rest.find(':');
        if (colon == std::string_view::npos) return false;
        const std::string_view hex = rest.substr(colon + 1);
        // Eight digits, as %08x writes them; the loop below takes lower-case letters and refuses
        // capitals.
        if (hex.size() != 8) return false;
        uint32_t check = 0;
        for (char c : hex) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return false;
            // Each digit moves the earlier ones up by four bits: after the zeros of "0000002a", 2
            // gives 0x2 and a gives 0x2a.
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

// Input lines run until one that begins with 'e', as "end" does. An empty line or the end of the
// text stops them too, and the search for "end" in readInputs then reports it.
bool inputLineFollows(const Reader& r) {
    if (!r.more()) return false;
    const std::string_view next = r.peek();
    return !next.empty() && next[0] != 'e';
}

// The words after the step of every input line to come: the inputs are stored at once, never
// in a table grown by doubling, which would take twice the memory they need.
std::size_t itemsAhead(Reader r) {
    // The reader came by value, so the counting moves a copy and the caller's reader stays at the
    // first input line.
    std::size_t items = 0;
    while (inputLineFollows(r)) {
        const std::string_view line = r.take();
        std::size_t words = 0;
        // Counts the places where a word begins: "12 +A -A" has three, and taking off the step
        // leaves two items.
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
    if (!numbersLine(r, "end", 0, MaxReplaySteps, {&replay.input.steps})) return false;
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
        // The other games stand alone on the line. Since fail returns false, this gives true for
        // one word and false, with the problem noted, for more.
        if (replay.game != ReplayGame::Level) return words.size() == 1 || r.fail("a bad \"game\"");
        if (words.size() != 2 || !readInt(words[1], 1, LevelCount, replay.level))
            return r.fail("a level is numbered 1 to 25");
        return true;
    }
    return r.fail("no such game");
}

// --- The lines of numbers ----------------------------------------------------------------

// A line of numbers of the file: its label, the range of every number in it, where its
// numbers live in a Replay (in the line's order), and what is wrong with them together,
// tested once the whole part they stand in is read. The writer and the reader go through
// the same table, so the two cannot drift apart.
struct NumbersLine {
    const char* label;
    long long low, high;
    Values (*values)(const Replay&);
    const char* (*fault)(const Replay&);  // nullptr: nothing to test
};

template <std::size_t N>
Values allOf(const std::array<int, N>& numbers) {
    Values values;
    for (const int& n : numbers) values.push_back(&n);
    return values;
}

const char* tooManyPlayers(const Replay& r) { return r.start.players > 6 ? "2 to 6 players" : nullptr; }

const char* playOutOfRange(const Replay& r) {
    const ReplayStart& s = r.start;
    const bool inRange = s.mode >= 0 && s.mode < ReplayModeCount && s.currentPlayer >= 0 && s.currentPlayer <= 6 &&
                         s.playerCount >= 1 && s.playerCount <= 6 && s.repeatPhase >= 0 && s.repeatPhase <= 1 &&
                         s.volumeDelta >= -3 && s.volumeDelta <= 3 && s.stars >= 0 && s.stars <= ReplayMaxStars;
    return inRange ? nullptr : "a value of \"play\" is out of range";
}

const char* noSuchPlayer(const Replay& r) { return r.end.currentPlayer > 6 ? "no such player" : nullptr; }

// The start, after the "game" line (the file's lines 6 to 9).
const NumbersLine startLines[] = {
    {"seed", 0, INT_MAX, [](const Replay& r) -> Values { return {&r.start.seed}; }, nullptr},
    {"save", INT_MIN, INT_MAX, [](const Replay& r) { return allOf(r.start.save); }, nullptr},
    {"menus", 2, 50, [](const Replay& r) -> Values { return {&r.start.players, &r.start.turnLimit}; },
     tooManyPlayers},
    {"play", -MaxCount, MaxCount,
     [](const Replay& r) -> Values {
         const ReplayStart& s = r.start;
         return {&s.mode,      &s.currentPlayer, &s.playerCount, &s.timeLeft, &s.survivalTime,
                 &s.turnsLeft, &s.repeatPhase,   &s.volumeDelta, &s.stars};
     },
     playOutOfRange},
};

// The end, after the "board" line.
const NumbersLine endLines[] = {
    {"scores", INT_MIN, INT_MAX, [](const Replay& r) { return allOf(r.end.scores); }, nullptr},
    {"counters", 0, MaxCount,
     [](const Replay& r) -> Values {
         const ReplayEnd& e = r.end;
         return {&e.shots, &e.quopsExploded, &e.consecutiveMisses, &e.currentPlayer};
     },
     noSuchPlayer},
    {"saved", INT_MIN, INT_MAX, [](const Replay& r) { return allOf(r.end.save); }, nullptr},
};

template <std::size_t N>
void appendPart(std::string& text, const NumbersLine (&part)[N], const Replay& replay) {
    for (const NumbersLine& line : part) appendNumbers(text, line.label, line.values(replay));
}

// The lines of a part one after the other, then the test of each: a fault names its line.
template <std::size_t N>
bool readPart(Reader& r, const NumbersLine (&part)[N], Replay& replay) {
    const std::size_t first = r.at + 1;
    for (const NumbersLine& line : part) {
        // The values lead into `replay`, which is the reader's to fill.
        std::vector<int*> values;
        for (const int* value : line.values(replay)) values.push_back(const_cast<int*>(value));
        if (!numbersLine(r, line.label, line.low, line.high, values)) return false;
    }
    for (std::size_t i = 0; i < N; ++i)
        if (const char* fault = part[i].fault ? part[i].fault(replay) : nullptr) return r.failAt(first + i, fault);
    return true;
}

// --- The file's parts --------------------------------------------------------------------

// Text alone, checked before anything is read, so a line number names the first fault.
std::string notText(const char* text, std::size_t size) {
    if (size == 0) return "the file is empty";
    if (size > MaxReplayBytes) return "the file is larger than any replay (" + std::to_string(MaxReplayBytes) + " bytes)";
    // Every line ends with a line feed: a file cut anywhere else is cut short.
    if (text[size - 1] != '\n') return "the file is cut short";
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
    return "";
}

// The first two lines: a replay at all, of this format and these rules.
std::string readHeader(Reader& r) {
    std::vector<std::string_view> words;
    if (!expectLine(r, "quopz-replay", words) || words.size() != 1)
        return r.problem.empty() ? "not a Quopz replay" : "not a Quopz replay (" + r.problem + ")";
    int format, rules;
    if (!readInt(words[0], 1, INT_MAX, format)) return "not a Quopz replay";
    if (format != ReplayFormatVersion)
        return "a replay in format " + std::to_string(format) + "; this Quopz reads format " +
               std::to_string(ReplayFormatVersion);
    if (!expectLine(r, "rules", words)) return r.problem;
    if (words.size() != 1 || !readInt(words[0], 1, INT_MAX, rules)) {
        r.fail("a bad \"rules\"");
        return r.problem;
    }
    if (rules != RulesVersion)
        return "a replay of rules version " + std::to_string(rules) + "; this Quopz plays rules version " +
               std::to_string(RulesVersion);
    return "";
}

bool readClock(Reader& r, Replay& replay) {
    std::vector<std::string_view> words;
    if (!expectLine(r, "clock", words)) return false;
    if (words.size() > MaxClockReadings) return r.fail("too many clock readings");
    for (std::string_view w : words) {
        long long reading;
        if (!readNumber(w, 0, MaxClock, reading)) return r.fail("a clock reading is out of range");
        replay.input.clock.push_back(reading);
    }
    return true;
}

bool readBoard(Reader& r, Replay& replay) {
    std::vector<std::string_view> words;
    if (!expectLine(r, "board", words)) return false;
    if (words.size() != 1 || words[0].size() != 100) return r.fail("the board has 100 cells");
    for (int i = 0; i < 100; ++i) {
        const char c = words[0][i];
        if (c < '0' || c > '6') return r.fail("a cell holds 0 to 6");
        replay.end.board[i] = c - '0';
    }
    return true;
}

// Nothing but blank lines after the end.
bool readTheEnd(Reader& r) {
    while (r.more() && r.peek().empty()) r.take();
    if (!r.more()) return true;
    r.take();
    return r.fail("more after the end");
}

}  // namespace

// Also the text after "game " in the file, so its form must stay what readGame takes: "NoMiss", or
// "Level 7" with the number after one space.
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
    appendPart(text, startLines, replay);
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
    std::snprintf(line, sizeof line, "end %d\nboard ", replay.input.steps);
    text += line;
    for (int kind : replay.end.board) text += char('0' + (kind >= 0 && kind <= 6 ? kind : 0));
    text += '\n';
    appendPart(text, endLines, replay);
    return text;
}

std::string readReplayText(const char* text, std::size_t size, Replay& replay) {
    replay = Replay{};
    if (std::string problem = notText(text, size); !problem.empty()) return problem;
    Reader r;
    r.rest = std::string_view(text, size - 1);
    if (std::string problem = readHeader(r); !problem.empty()) return problem;
    const bool read = textLine(r, "version", replay.version) && textLine(r, "date", replay.date) &&
                      readGame(r, replay) && readPart(r, startLines, replay) && readClock(r, replay) &&
                      readInputs(r, replay) && readBoard(r, replay) && readPart(r, endLines, replay) &&
                      readTheEnd(r);
    return read ? "" : r.problem;
}

std::string readReplayFile(const std::string& path, Replay& replay) {
    std::string text;
    const std::string problem = readRegularFile(path.c_str(), MaxReplayBytes, text);
    return problem.empty() ? readReplayText(text.data(), text.size(), replay) : problem;
}
