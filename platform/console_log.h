#pragma once
// The console's input to one game, step by step: what a replay records and plays back.
//
// A step is what the harness calls one (headless.h): a presented frame or an idle poll of
// a wait without frames; the game's first step is 0, and each presented frame or idle poll
// ends one. Within a step the log keeps, in the order the game met them: every console
// event the game polled, every tick of the one-second game clock at the reading of the time
// left that first saw it (platform.h, readWithTicks; the step's readings counted from 0),
// the polls that found nothing where something followed them in the same step, and the
// game's own checks (after every shot) that a replay must meet at the same point.
//
// Owner: platform/ while a log is being recorded or played (console_log.cpp); the game's
// recorder (modes/game_recorder.h) starts and stops both and keeps the finished log.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace platform {

enum class LogItem : uint8_t {
    Press,    // value: the button, 0..18
    Release,  // value: the button
    Quit,     // the console's quit event
    Leave,    // the player left the program (a second close of the window)
    Tick,     // one tick of the game clock; value: the step's reading that saw it, from 0
    Wait,     // value: polls in a row that found no event, before the next item
    Check     // value: the game's count, check: its digest of the game (modes/game_recorder.cpp)
};

struct LoggedInput {
    int step = 0;
    LogItem item = LogItem::Tick;
    int value = 0;
    uint32_t check = 0;
};

struct ConsoleLog {
    std::vector<LoggedInput> inputs;  // by step, then in the order met
    std::vector<long long> clock;     // the wall clock's readings during the game, in order
    int steps = 0;                    // steps the game took, its end included
};

// Recording: from now on every poll, tick and wall-clock reading goes into the log, the
// step count starting at 0. Ends with takeRecording, which hands the log over.
void startRecording();
bool recording();
ConsoleLog takeRecording();

// Playback: from now on the game's polls, ticks and wall clock come from `log` alone, at
// the steps where they were recorded; the machine's own buttons and timer reach the game
// no more. `watching`: on a desktop, a button of the player's (but the volume keys, which
// are the watcher's own: setWatcherVolume) or a close of the window ends the playback
// through the leave handler. When the game goes apart
// from the log (an input left untaken at the end of its step, a check that differs, a step
// beyond the log's end) the playback stops through the leave handler too, and
// playbackProblem() tells where.
void startPlayback(ConsoleLog log, bool watching);
// While watching, the player's volume keys never reach the game but still move the volume:
// `step` runs once every frame (each presented frame or idle poll) while one is held, with
// +1 for VOL+ and -1 for VOL-. A replay's playback (app/replay_playback.h) sets it.
void setWatcherVolume(void (*step)(int direction));
bool playingBack();
// Ends the playback. Returns whether every input of the log was taken.
bool stopPlayback();
// Whether the watcher ended the playback (a button or a close of the window) before the
// game came to its end.
bool watcherStopped();
// Where the game went apart from the log: the step (or -1) and what happened.
int playbackDivergence();
std::string playbackProblem();
// The current step of the recording or playback.
int logStep();

// The game's check at this point: recorded, or compared with the log's.
void logCheck(int value, uint32_t check);

}  // namespace platform
