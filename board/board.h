#pragma once
// The board, the shooter and the play state: the data every game is played on.
//
// Owner: this module. One board and one game at a time, for the whole run: newGameReset
// starts a fresh board, the shot (board/shot.cpp) changes it, the modes set their fields.
#include <array>
#include <atomic>
#include <cstdint>

// 0 is empty, 1..6 are the six quop kinds.
using PieceType = int;

// One position that can hold a quop and animate it; also the quop in the shooter (or in
// flight) and the next quop. The explosion counter belongs to the cell, not to the quop.
struct Cell {
    int32_t kind = 0;
    int32_t x = 0, y = 0;  // where the quop is drawn now, screen pixels
    int32_t explosionFrame = 0;
    int32_t targetY = 0, targetX = 0;
    bool explosionDone = false;
};

constexpr int BoardSize = 10;
constexpr int BoardLeft = 40, BoardTop = 40, CellPitch = 16;

// board[x][y]: column x, row y, 0..9. Stored 12 x 12 column-major; only 0..9 is used.
using Board = std::array<std::array<Cell, 12>, 12>;

enum ShooterSide { Top = 0, Right = 1, Bottom = 2, Left = 3 };

// The kind of game in play. The modes give each one its set-up and end, and install what it
// decides into the play state (modes/game_modes.h): the board follows what is installed
// and knows no mode.
enum GameMode { FreePlay = 0, Challenge = 1, MultiPlayer = 2, RelativeTimer = 3, FixedTimer = 4, NoMiss = 5 };
constexpr int GameModeCount = NoMiss + 1;  // every per-mode table has one row per mode

struct ShotSummary {
    int groupCount = 0;
    std::array<int, 11> groupSizes{};  // in the order found, terminated by 0
    int quops = 0;
    int score = 0;  // of the last shot that exploded something
};

// A goal that a single shot can meet (a challenge level's; none in every other game):
// checked inside every shot, right after the mode's after-shot step, and met it ends
// the game won (endFlag 2).
struct ShotGoal {
    bool (*met)(const ShotSummary& shot, int target) = nullptr;
    int target = 0;
};

// One step of the game in play that its mode decides, with no arguments.
using PlayStep = void (*)();

// Whether the shots in play raise records and store them: a game's do; the tutorial's are
// practice and keep none, whatever mode they play in.
enum class RecordKeeping { Kept, Practice };

struct PlayState {
    GameMode mode = FreePlay;
    ShooterSide shooterSide = Top;
    int shooterIndex = 1;  // 1..10: the column (Top, Bottom) or row (Left, Right) + 1
    Cell currentQuop;      // in the shooter; during a shot the quop in flight
    Cell nextQuop;
    bool shotReady = true;  // false exactly while a shot is in progress
    std::array<int32_t, 7> scores{};  // per player number 0..6
    int currentPlayer = 0;
    int shots = 0;
    int consecutiveMisses = 0;
    int quopsExploded = 0;
    std::array<int, 6> quopsExplodedByKind{};  // slot kind - 1
    std::array<int, 7> boardCounts{};          // cells per kind, slot 0 the empty ones
    ShotSummary lastShot;
    int newHighScore = 0;

    // The play loop's and the modes' fields; newGameReset leaves them alone.
    // timeLeft is also changed by the one-second tick on SDL's timer thread.
    std::atomic<int32_t> timeLeft{0};
    int survivalTime = 0;
    int playerCount = 1;
    int turnsLeft = 0;
    const char* objectiveText = "";
    int endFlag = 0;  // 0 running, 1 stopped (quit, failure), 2 the mode's end reached
    // What the mode in play decides, installed with `mode` (modes/game_modes.h,
    // installMode) and only followed here.
    PlayStep panel = nullptr;      // draws the side panel (board/hud.h); nullptr: none yet
    // After every resolved shot, once its records are raised (nullptr: nothing); a goal
    // the shot meets is checked right after it.
    PlayStep afterShot = nullptr;
    // Set with a challenge level's game, gone when that game is over however it ends.
    ShotGoal shotGoal;
    // Practice while the tutorial runs: its shots are real shots of whatever mode the last
    // game left, but they raise no record and store nothing.
    RecordKeeping recordKeeping = RecordKeeping::Kept;
    long startSeconds = 0, endSeconds = 0;
};

extern Board board;
extern PlayState playState;

// The layout every game starts from, row-major: entry y * 10 + x.
extern const std::array<uint8_t, 100> StandardLayout;

// A fresh board from StandardLayout, the counters, scores and held directions cleared, the
// shooter home at Top 1, and the stars in the game view.
void newGameReset();
// Counts the cells of each kind into boardCounts.
void countBoard();
// Chooses the next quop's kind among the kinds still counted on the board.
void drawNextQuop();

// Rest position of board cell (column or row) index i.
constexpr int restPosition(int i) { return BoardLeft + CellPitch * i; }
