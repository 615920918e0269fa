#include "app/replay_playback.h"

#include "audio/audio.h"
#include "board/board.h"
#include "gfx/assets.h"
#include "menus/menu_loop.h"
#include "menus/options.h"
#include "modes/challenge_levels.h"
#include "modes/game.h"
#include "modes/game_recorder.h"
#include "modes/play_loop.h"
#include "modes/tutorial.h"
#include "platform/platform.h"
#include "save/replay_file.h"
#include "save/save_file.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// The replay of --verify or --replay, loaded once, and the verdict of its playback.
struct Playback {
    bool loaded = false;
    bool watching = false;
    Replay replay;
    bool ended = false;
    int apartAt = -1;
    std::string problem;
    bool watcherStopped = false;
};
Playback playback;

// Puts the game where the replay's game started, through the save file's own reader, the
// settings shown in the options as start-up shows them.
void applyStart(const ReplayStart& s) {
    std::string text;
    for (int value : s.save) text += std::to_string(value) + "\n";
    const int quopSet = settings.quopSet;
    readSaveText(text.data(), text.size());
    showSettingsInOptions();
    // The pictures only change the looks: if the replay's set cannot be loaded, the set
    // already loaded shows the game as well.
    if (settings.quopSet != quopSet) (void)loadPictureSet();
    applyVolume();
    for (const CarriedValue& v : carriedValues()) *v.live = s.*v.field;
    playState.mode = GameMode(s.mode);
    playState.timeLeft = s.timeLeft;
}

// The game a replay is of, as the menus would set it up: a mode's own game, or a level.
GameSetup setupOf(const Replay& r) {
    if (r.game == ReplayGame::Level) return levelGame(r.level);
    for (int mode = 0; mode < GameModeCount; ++mode)
        if (mode != Challenge && modeRows[mode].own.replay == r.game) return modeGame(GameMode(mode));
    return modeGame(FreePlay);  // not reached: every other game the reader knows is a mode's
}

// The watcher's volume keys, as in play: the game being played back never sees them.
void watcherVolume(int direction) { moveVolume(direction * PlayVolumeStep, PlayVolumeLimit); }

// The game has ended (or the program is leaving in it): did it come to the recorded end?
void judge() {
    const Replay& r = playback.replay;
    playback.ended = true;
    const int step = platform::logStep();
    const bool whole = platform::stopPlayback();
    if (platform::playbackDivergence() >= 0) {
        playback.apartAt = platform::playbackDivergence();
        playback.problem = platform::playbackProblem();
        return;
    }
    // A watcher may end the game early, as they like: there is no verdict then.
    if (playback.watching && platform::watcherStopped()) {
        playback.ended = false;
        playback.watcherStopped = true;
        return;
    }
    if (!whole || step != r.input.steps) {
        playback.apartAt = std::min(step, r.input.steps);
        playback.problem = "the game ended at frame " + std::to_string(step) + ", the recording at frame " +
                           std::to_string(r.input.steps);
        return;
    }
    ReplayEnd e = gameEndState();
    // The watcher's volume keys move the volume the game keeps: theirs, not the game's.
    if (playback.watching)
        for (const int* volume : {&settings.volume, &settings.spareVolume})
            e.save[saveFieldIndex(volume)] = r.end.save[saveFieldIndex(volume)];
    if (e == r.end) return;
    playback.apartAt = step;
    if (e.scores != r.end.scores) playback.problem = "the scores differ at the end";
    else if (e.board != r.end.board) playback.problem = "the board differs at the end";
    else if (e.save != r.end.save) playback.problem = "the records or settings differ at the end";
    else playback.problem = "the counters differ at the end";
}

}  // namespace

std::string loadReplayToPlay(const std::string& path, bool watching) {
    const std::string problem = readReplayFile(path, playback.replay);
    if (!problem.empty()) return problem;
    playback.loaded = true;
    playback.watching = watching;
    playback.ended = false;
    playback.apartAt = -1;
    playback.problem.clear();
    playback.watcherStopped = false;
    return "";
}

bool replayToPlay() { return playback.loaded; }

void playLoadedReplay() {
    // Nothing of the player's is written while someone else's game plays, however the
    // playback ends (a watcher's button or a game gone apart leave through the launcher).
    const SaveFileHold hold;
    // A replay is played once; the program leaves after it.
    playback.loaded = false;
    Replay& r = playback.replay;
    applyStart(r.start);
    platform::setWatcherVolume(watcherVolume);
    playRandomTrack();
    // The log is played once: it moves to the recorder rather than being copied, and only
    // its length stays here for the verdict.
    playBackNextGame({r.start.seed, std::move(r.input), playback.watching, judge});
    const ScreenEnd end = r.game == ReplayGame::Tutorial ? runTutorial() : playGame(setupOf(r));
    // The game hands back as from the menus: their wipe is in its replay, which the step
    // after the hand-back ends (and so does this, should that step be missing).
    handBack(end);
    endGameReplay();
}

bool playbackVerified() { return playback.ended && playback.apartAt < 0; }

int reportVerification(const std::string& path) {
    const Replay& r = playback.replay;
    if (playback.watcherStopped) return 0;
    if (!playback.ended && playback.apartAt < 0) {
        playback.apartAt = platform::logStep();
        playback.problem = "the game did not come to its end";
    }
    if (playback.apartAt >= 0) {
        std::fprintf(stderr, "%s: went apart at frame %d: %s\n", path.c_str(), playback.apartAt,
                     playback.problem.c_str());
        return 1;
    }
    const ReplayEnd& e = r.end;
    std::string score;
    if (r.game == ReplayGame::MultiPlayer) {
        score = "scores";
        for (int p = 1; p <= std::min(6, std::max(1, r.start.players)); ++p) score += " " + std::to_string(e.scores[p]);
    } else {
        score = "score " + std::to_string(e.scores[e.currentPlayer]);
    }
    const int seconds = r.input.steps / 30;
    std::printf("verified: %s, %d shots, %s, %dm %02ds\n", replayGameName(r).c_str(), e.shots, score.c_str(),
                seconds / 60, seconds % 60);
    return 0;
}
