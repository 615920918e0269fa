#pragma once
// The player's settings, the records and the challenge progress, and the one text file
// that keeps them: data/2.png (plain text despite its name), 38 integers, one per line.
//
// Owner: this module. Filled once by readSaveFile at start-up, changed by the options,
// the game modes and the record updates, written whole by writeSaveFile.
#include <array>
#include <cstddef>
#include <string>

#include <sys/types.h>

enum ChallengeLevelState { Locked = 0, Open = 1, Completed = 2 };
constexpr int LevelCount = 25;

struct Settings {
    int quopSpeed = 2;  // pixels a moving quop travels per frame: 2, 4 or 8
    int quopSet = 240;  // 1 selects picture set 1, anything else set 2
    int volume = 80;
    int spareVolume = 80;
};

struct Records {
    int overallHighScore = 0;
    int bestShotScore = 0;
    int longestRelTimer = 0;
    int noMissHighScore = 0;
    int mostSetsInShot = 0;
    int mostQuopsInShot = 0;
    int relTimerHighScore = 0;
    int fixedTimerHighScore = 0;
    int reservedValue = 0;
    // Level n (1..25) at [(n - 1) / 5][(n - 1) % 5].
    std::array<std::array<int, 5>, 5> challengeState{};
};

extern Settings settings;
extern Records records;

// The eight records of the high-score table, in its order, each with the name its replay is
// kept under (replays/NAME.qrp). The one list of them: the save file, the high scores and
// the replays all read it. Constant.
struct RecordField {
    int Records::*field;
    const char* name;
};
constexpr int RecordCount = 8;
inline constexpr std::array<RecordField, RecordCount> recordTable = {{
    {&Records::overallHighScore, "overall-high-score"},
    {&Records::bestShotScore, "best-shot"},
    {&Records::longestRelTimer, "longest-rel-timer"},
    {&Records::noMissHighScore, "no-miss"},
    {&Records::mostSetsInShot, "most-sets"},
    {&Records::mostQuopsInShot, "most-quops"},
    {&Records::relTimerHighScore, "rel-timer"},
    {&Records::fixedTimerHighScore, "fixed-timer"},
}};

// The state of challenge level n, 1..25 (any value read from the file: only Locked and
// Completed mean something of their own).
inline int& levelState(int n) { return records.challengeState[(n - 1) / 5][(n - 1) % 5]; }

// The file holds these 38 fields, one per line, in this order: the first record
// (overallHighScore), the settings (quopSpeed, quopSet, volume, spareVolume), the other
// seven records in recordTable's order (bestShotScore, longestRelTimer, noMissHighScore,
// mostSetsInShot, mostQuopsInShot, relTimerHighScore, fixedTimerHighScore), reservedValue,
// then challengeState row by row.
constexpr int SaveFieldCount = 38;
std::array<int*, SaveFieldCount> fieldsInFileOrder();
// Where `field` (one of the 38) stands in that order, 0..37.
int saveFieldIndex(const int* field);

// The file's path, relative to the working directory.
extern const char* const SaveFilePath;

// Reads the file at start-up. Returns false when it cannot be read: missing, not a regular
// file (a folder, a FIFO, a device: opening never waits on one), or a read that fails; the
// caller then shows the load-failure screen. Otherwise reads the text as readSaveText does,
// up to 64 KiB (a save is a few hundred bytes), never taking a number cut there in part.
bool readSaveFile();

// The reading half of readSaveFile, on text already in memory (any bytes). A line that is
// not a number stops the reading: it and every later field keep their values. Numbers are
// read as "%i" reads them (sign, decimal, 0 octal, 0x hex), a number out of int's range as
// the nearest int. A quopSpeed other than 2, 4 or 8 becomes 2 at once, since a move only
// ends when the remaining distance is a multiple of the step. Returns how many fields the
// text supplied, 0..38.
int readSaveText(const char* text, std::size_t size);

// The text of the regular file at `path`, up to `limit` + 1 bytes (one past the limit tells
// the caller that the file goes on), into `text`. Opening never waits, so a FIFO or a device
// is refused as a folder is. Returns "" or why not: "cannot open it: <reason>", "not a
// regular file", "cannot read it".
std::string readRegularFile(const char* path, std::size_t limit, std::string& text);

// Replaces the file with the current values: written to a temporary file of this save's
// own beside it ("<save>.<pid>.<serial>.new"), synced, then renamed over it, so a full disk,
// a failing disk, a crash or another copy of the game saving at the same moment never
// leaves a partial file. The temporary files of saves whose process is gone are removed
// first. When data/2.png is a symbolic link, the file it leads to is replaced and
// the link stays. The file keeps its permission bits; a read-only one is left alone. On
// any failure the old file stays whole, no temporary file of the save's is left, nothing is
// reported and the game goes on. Returns whether the file was replaced (a failing sync of
// its folder after the rename does not undo that).
bool writeSaveFile();

// What writeSaveFile does with the save's text, for any file and text: the file at `path`
// (or at the end of its links) replaced whole by `text`, through a temporary file of its
// own, with the same guarantees and the same silence on failure. The replays are written so.
bool replaceFileWhole(const char* path, const std::string& text);

// Why replaceFileWhole could not replace the file at `path`, or "" when it can: a folder,
// not a regular file, a read-only file, a folder that is missing or takes no new file. Tried
// by making (and removing) a temporary file beside it, as a replacement would.
std::string whyNotReplaceable(const char* path);

// The process whose temporary file `entry` is, for the file called `name`: the pid of a name
// "<name>.<pid>.<serial>.new" (each number a run of digits, the pid of at most nine), or 0
// when `entry` is not such a name and so belongs to no save.
pid_t temporaryFileOwner(const std::string& entry, const std::string& name);

// Whether `entry` is a temporary file of `name` (as temporaryFileOwner reads it) that will
// never be finished: its process is gone, or it is this one, which replaces one file at a
// time.
bool temporaryFileAbandoned(const std::string& entry, const std::string& name);

// `then` runs once, after the next writeSaveFile that replaces the file: for what must follow
// the values as stored, not as they are in memory (the replays of erased records).
void afterNextSave(void (*then)());

// While a SaveFileHold lives, writeSaveFile writes nothing and returns false: someone else's
// game is being played back (app/replay_playback.h), and the player's file stays as it
// was, however the playback ends. Owner: whoever holds it, for as long as it lives (holds
// may nest); this module keeps the count.
struct SaveFileHold {
    SaveFileHold();
    ~SaveFileHold();
    SaveFileHold(const SaveFileHold&) = delete;
    SaveFileHold& operator=(const SaveFileHold&) = delete;
};
bool saveFileHeld();
