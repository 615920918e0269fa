#include "modes/game.h"

#include "audio/audio.h"
#include "board/board_view.h"
#include "board/game_clock.h"
#include "board/records.h"
#include "gfx/prompts.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "modes/after_shot.h"
#include "modes/challenge.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/replays.h"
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
    if (rules.announcesSurvival && records.longestRelTimer != longest) playState.newHighScore = records.longestRelTimer;
}

// The game records hold final scores, so they are compared once the game is over, however
// it ended, with the score of every player in it.
void keepGameRecords(const ModeRow& mode) {
    const PlayState& p = playState;
    const bool everyPlayer = mode.mode == MultiPlayer;
    const int first = everyPlayer ? 1 : p.currentPlayer;
    const int last = everyPlayer ? p.playerCount : p.currentPlayer;
    for (int player = first; player <= last; ++player) {
        raiseGameRecord(records.overallHighScore, p.scores[player]);
        if (mode.gameRecord) raiseGameRecord(records.*mode.gameRecord, p.scores[player]);
    }
}

}  // namespace

ScreenEnd playGame(const GameSetup& game) {
    const ModeRow& mode = modeRows[game.mode];
    const GameRules rules = game.level ? levelRules(game.level) : mode.own;
    PlayState& p = playState;
    beginGameReplay(rules.replay, game.level);
    // The goal a shot may meet is this game's, gone when the game is over however it ends.
    struct GoalInPlay {
        explicit GoalInPlay(const ShotGoal& goal) { playState.shotGoal = goal; }
        ~GoalInPlay() { playState.shotGoal = ShotGoal{}; }
    } goal(rules.shotGoal);

    p.mode = game.mode;
    if (mode.countsSurvival) p.survivalTime = mode.clockSeconds;
    if (rules.newTune) playRandomTrack();
    newGameReset();
    if (rules.clockOnFirstFrame && mode.clockSeconds) p.timeLeft = mode.clockSeconds;
    p.endFlag = 0;
    // The one-shot levels count only shots of this game.
    p.lastShot.score = 0;
    p.objectiveText = rules.objective;
    p.currentQuop.kind = std::rand() % 6 + 1;
    p.nextQuop.kind = std::rand() % 6 + 1;
    closeCurtain();
    if (rules.asksObjective && !askYesNo(rules.objective)) {
        dropGameReplay();
        return ScreenEnd::Declined;
    }
    drawPlayFrame();
    openCurtain();
    if (rules.afterCurtain) rules.afterCurtain();
    starfield.count = 0;
    addStars(mode.stars);
    if (mode.clockSeconds) {
        if (!rules.clockOnFirstFrame) p.timeLeft = mode.clockSeconds;
        startSecondTimer();
    }
    p.startSeconds = platform::wallClock();
    if (rules.atStart) rules.atStart();

    const ScreenEnd loopEnd = runGameLoop([&rules] { testTheEnd(rules); });
    keepGameRecords(mode);
    if (loopEnd == ScreenEnd::ToMainMenu) {
        // The pause stopped the clock, and the MainMenu is on the screen; the records
        // raised are stored with the next write.
        endGameReplay();
        return ScreenEnd::ToMainMenu;
    }
    platform::noteScreen(platform::Screen::Results);
    if (mode.clockSeconds) stopSecondTimer();
    p.endSeconds = platform::wallClock();
    if (mode.countsSurvival) keepSurvival(rules);
    const ResultCode code = p.endFlag == 2 ? rules.won : rules.other;
    closeCurtain();
    showResults(code);
    p.endFlag = 0;
    p.mode = rules.modeAfter;
    if (rules.afterResults) rules.afterResults();
    // The replay goes on through the menus' opening curtain, and ends once they show.
    return ScreenEnd::EndedBehindCurtain;
}
