#include "modes/game.h"

#include "audio/audio.h"
#include "board/board_view.h"
#include "board/game_clock.h"
#include "board/records.h"
#include "gfx/prompts.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "modes/after_shot.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/game_recorder.h"
#include "modes/results.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <cstdlib>

namespace {

// After every frame: the failure test, then the success test, which wins when both hold.
void testTheEnd(const GameRules& rules) {
    PlayState& p = playState;
    if (rules.failure.holds && rules.failure.holds(rules.failure.target)) p.endFlag = 1;
    if (rules.success.holds && rules.success.holds(rules.success.target)) p.endFlag = 2;
}

// A relative-timer game's end: a longer survival than ever is kept and stored; the levels
// that announce it make it the results' new high score.
void keepSurvival(const GameRules& rules) {
    const int longest = records.longestRelTimer;
    keepSurvivalRecord();
    if (rules.survival == Survival::Announced && records.longestRelTimer != longest)
        playState.newHighScore = records.longestRelTimer;
}

// The game records hold final scores, so they are compared once the game is over, however
// it ended, with the score of every player in it.
void keepGameRecords(const ModeRow& mode) {
    const PlayState& p = playState;
    const bool everyPlayer = mode.recordedScores == RecordedScores::EveryPlayer;
    const int first = everyPlayer ? 1 : p.currentPlayer;
    const int last = everyPlayer ? p.playerCount : p.currentPlayer;
    for (int player = first; player <= last; ++player) {
        raiseGameRecord(records.overallHighScore, p.scores[player]);
        if (mode.gameRecord) raiseGameRecord(records.*mode.gameRecord, p.scores[player]);
    }
}

// The goal a shot may meet is the game's, gone when the game is over however it ends.
struct GoalInPlay {
    explicit GoalInPlay(const ShotGoal& goal) { playState.shotGoal = goal; }
    ~GoalInPlay() { playState.shotGoal = ShotGoal{}; }
};

// The game's mode installed and its board laid out, with its first two quops, behind the
// screen of the game before.
void layOutGame(const ModeRow& mode, const GameRules& rules) {
    PlayState& p = playState;
    installMode(mode.mode);
    if (mode.survivalTime == SurvivalTime::Counted) p.survivalTime = mode.clockSeconds;
    if (rules.tune == Tune::New) playRandomTrack();
    newGameReset();
    if (rules.clock == ClockSet::FirstFrame && mode.clockSeconds) p.timeLeft = mode.clockSeconds;
    p.endFlag = 0;
    // The one-shot levels count only shots of this game.
    p.lastShot.score = 0;
    p.objectiveText = rules.objective;
    p.currentQuop.kind = std::rand() % 6 + 1;
    p.nextQuop.kind = std::rand() % 6 + 1;
}

// A game over by its own end: the clock stopped, the survival kept, the results shown
// behind the closing curtain, and the mode the game leaves behind installed.
void showTheResults(const ModeRow& mode, const GameRules& rules) {
    PlayState& p = playState;
    platform::noteScreen(platform::Screen::Results);
    if (mode.clockSeconds) stopSecondTimer();
    p.endSeconds = platform::wallClock();
    if (mode.survivalTime == SurvivalTime::Counted) keepSurvival(rules);
    const ResultCode code = p.endFlag == 2 ? rules.won : rules.other;
    closeCurtain();
    showResults(code);
    p.endFlag = 0;
    installMode(rules.modeAfter);
    if (rules.steps.afterResults) rules.steps.afterResults();
}

}  // namespace

GameSetup modeGame(GameMode mode) { return {mode, 0, modeRows[mode].own}; }

ScreenEnd playMode(GameMode mode) { return playGame(modeGame(mode)); }

ScreenEnd playGame(const GameSetup& game) {
    const ModeRow& mode = modeRows[game.mode];
    const GameRules& rules = game.rules;
    PlayState& p = playState;
    beginGameReplay(rules.replay, game.level);
    const GoalInPlay goal(rules.shotGoal);
    layOutGame(mode, rules);
    closeCurtain();
    if (rules.question == Objective::Asked && !askYesNo(rules.objective)) {
        dropGameReplay();
        return ScreenEnd::Declined;
    }
    drawPlayFrame();
    openCurtain();
    if (rules.steps.afterCurtain) rules.steps.afterCurtain();
    starfield.count = 0;
    addStars(mode.stars);
    if (mode.clockSeconds) {
        if (rules.clock == ClockSet::AtStart) p.timeLeft = mode.clockSeconds;
        startSecondTimer();
    }
    p.startSeconds = platform::wallClock();
    if (rules.steps.atStart) rules.steps.atStart();

    const ScreenEnd loopEnd = runGameLoop([&rules] { testTheEnd(rules); });
    keepGameRecords(mode);
    if (loopEnd == ScreenEnd::ToMainMenu) {
        // The pause stopped the clock, and the MainMenu is on the screen; the records
        // raised are stored with the next write.
        endGameReplay();
        return ScreenEnd::ToMainMenu;
    }
    showTheResults(mode, rules);
    // The replay goes on through the menus' opening curtain, and ends once they show.
    return ScreenEnd::EndedBehindCurtain;
}
