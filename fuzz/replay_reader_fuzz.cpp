// libFuzzer target: any bytes as a replay file, through the reader that --verify and
// --replay use. A file is either refused with a reason, or read into a replay whose every
// value is within what the game can play: the frames of its inputs never fall and end by
// its end, every button is one of the console's, and the text the writer makes of it reads
// back as the same replay, word for word. Sanitizers catch any overflow or stray access.
#include "gfx/starfield.h"
#include "modes/game_modes.h"
#include "save/replay_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "replay reader: %s\n", what);
    std::abort();
}

void checkReplay(const Replay& r) {
    const ReplayStart& s = r.start;
    require(s.players >= 2 && s.players <= 6 && s.turnLimit >= 2 && s.turnLimit <= 50, "menu entries out of range");
    require(s.mode >= 0 && s.mode < GameModeCount, "no such mode");
    require(s.currentPlayer >= 0 && s.currentPlayer <= 6 && s.playerCount >= 1 && s.playerCount <= 6,
            "players out of range");
    require(s.stars >= 0 && s.stars <= MaxStars, "more stars than the field holds");
    require(r.game != ReplayGame::Level || (r.level >= 1 && r.level <= LevelCount), "no such level");
    require(r.input.steps >= 0 && r.input.steps <= MaxReplaySteps, "the end out of range");
    int last = 0;
    for (const platform::LoggedInput& input : r.input.inputs) {
        require(input.step >= last && input.step <= r.input.steps, "inputs out of order or after the end");
        last = input.step;
        if (input.item == platform::LogItem::Press || input.item == platform::LogItem::Release)
            require(input.value >= 0 && input.value <= 18, "no such button");
        if (input.item == platform::LogItem::Wait) require(input.value >= 1, "a wait of no polls");
        if (input.item == platform::LogItem::Tick) require(input.value >= 0, "a tick seen by no reading");
    }
    for (int kind : r.end.board) require(kind >= 0 && kind <= 6, "no such quop");
    require(r.end.currentPlayer >= 0 && r.end.currentPlayer <= 6, "no such player at the end");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Replay replay;
    const std::string problem = readReplayText(reinterpret_cast<const char*>(data), size, replay);
    if (!problem.empty()) return 0;
    checkReplay(replay);

    // Written out and read again, it is the same replay.
    const std::string text = replayText(replay);
    Replay again;
    require(readReplayText(text.data(), text.size(), again).empty(), "the written replay does not read back");
    require(replayText(again) == text, "the written replay reads back otherwise");
    return 0;
}
