// Scenes whose instructions bench/run.sh counts under callgrind.
//
//   quopz_bench FOLDER SCENE
//
// FOLDER is the build folder that holds data/ (the game opens its files relative to the
// working directory; the bench runs in a scratch folder linked to them). SCENE is one of
// play, shot, blend, scale, intro, menu, pause, title, prompt, highscores, results, grid,
// tutorial, replay. The program prints
//   SCENE COUNT UNIT
// where COUNT is how many units (frames or calls) were inside the counted region, so the
// script can divide callgrind's total by it.
//
// Instruction counts, not time: they do not move with the load of a shared machine. Only
// the measured region is counted: run.sh starts valgrind with instrumentation and
// collection off, and the scene switches both on around the work it measures, after a
// warm-up that fills the text cache, the scaler's colour table and the like.
#include "app/replay_playback.h"
#include "app/startup.h"
#include "board/board.h"
#include "board/board_view.h"
#include "board/shot.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/intro.h"
#include "gfx/prompts.h"
#include "gfx/starfield.h"
#include "gfx/text_cache.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/game_modes.h"
#include "modes/high_scores.h"
#include "modes/play_loop.h"
#include "modes/results.h"
#include "modes/tutorial.h"
#include "platform/buttons.h"
#include "platform/console_log.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/scaler.h"
#include "save/save_file.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <valgrind/callgrind.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int WarmUpFrames = 30;
constexpr int MeasuredFrames = 100;
constexpr int MeasuredBlends = 100;
constexpr int MeasuredScales = 20;
constexpr int StarCount = 400;

// Toggling collection is per thread in callgrind: SDL's timer thread, which wakes every
// millisecond, never collects, so the counts do not depend on how long the run took.
void startCounting() {
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_TOGGLE_COLLECT;
}

void stopCounting() {
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_STOP_INSTRUMENTATION;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "quopz_bench: %s\n", what);
    std::exit(1);
}

// The machine as start-up leaves it, with the real font and picture set 1: text and
// pictures cost what they cost in the game.
void openMachine() {
    platform::initSystem();
    screen = platform::openScreen();
    if (TTF_Init() < 0) fail("SDL_ttf did not start");
    if (!openFonts()) fail("data/1.ttf is missing (build the quopz_data target)");
    mapPalette();
    settings.quopSet = 1;
    settings.quopSpeed = 4;
    if (!loadPictureSet() || !loadExplosionFrames()) fail("a picture in data/ is missing");
    platform::initFrameClock();
}

void closeMachine() {
    clearTextCache();
    TTF_Quit();
    screen = nullptr;
    SDL_Quit();
}

// A relative-timer game on the standard layout, the shooter home at Top 1, 400 stars.
void setUpGame() {
    std::srand(1);
    installMode(RelativeTimer);
    newGameReset();
    playState.currentPlayer = 1;
    playState.currentQuop.kind = 2;
    playState.nextQuop.kind = 5;
    playState.shotReady = true;
    playState.endFlag = 0;
    // The second ticker is not started, so the panel shows the same figures every frame.
    playState.timeLeft = 60;
    // A shot that beat the record would replace the save file in data/.
    records.relTimerHighScore = 1 << 30;
    starfield.count = 0;
    addStars(StarCount);
}

void playFrame() {
    drawPlayFrame();
    finishFrame();
}

// Each returns how many units it counted.
int playScene(const int& presented) {
    setUpGame();
    for (int i = 0; i < WarmUpFrames; ++i) playFrame();
    const int before = presented;
    startCounting();
    for (int i = 0; i < MeasuredFrames; ++i) playFrame();
    stopCounting();
    return presented - before;
}

int shotScene(const int& presented) {
    setUpGame();
    for (int i = 0; i < WarmUpFrames; ++i) playFrame();
    const int before = presented;
    startCounting();
    fireShot();
    stopCounting();
    return presented - before;
}

int blendScene(const int&) {
    setUpGame();
    for (int i = 0; i < WarmUpFrames; ++i) playFrame();
    const Uint32 colour = palette[0].dark;
    startCounting();
    for (int i = 0; i < MeasuredBlends; ++i) blendRect(screen, 0, 0, 320, 240, colour, 150);
    stopCounting();
    return MeasuredBlends;
}

int scaleScene(const int&) {
    setUpGame();
    for (int i = 0; i < WarmUpFrames; ++i) playFrame();
    SDL_Surface* window =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 960, 720, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    if (!window) fail("no memory for the 960 x 720 window surface");
    platform::scaleInto(screen, window, 3, 0, 0);  // builds the colour table
    startCounting();
    for (int i = 0; i < MeasuredScales; ++i) platform::scaleInto(screen, window, 3, 0, 0);
    stopCounting();
    SDL_FreeSurface(window);
    return MeasuredScales;
}

// The intro's fade of its picture to black: the picture, then the veil over the whole
// screen, at every strength the fade goes through.
int introScene(const int& presented) {
    SDL_Surface* picture = loadPicture("data/29.png");
    if (!picture) fail("data/29.png is missing");
    auto fadeFrame = [picture](int i) {
        drawPictureFade(picture, palette[0].dark, i % 26 * 10);
        finishFrame();
    };
    for (int i = 0; i < WarmUpFrames; ++i) fadeFrame(i);
    const int before = presented;
    startCounting();
    for (int i = 0; i < MeasuredFrames; ++i) fadeFrame(i);
    stopCounting();
    SDL_FreeSurface(picture);
    return presented - before;
}

// The screens that run their own loop are measured in it: their frames from the warm-up's
// end are counted, then the player leaves the screen.
std::function<void(int frame)> frameHook;  // after every presented frame
std::function<void()> idleHook;            // after every poll of a wait without frames

void tap(int button) {
    headless::sendPress(button);
    headless::sendRelease(button);
}

// Counts MeasuredFrames frames of a screen's own loop, then calls `leave` every 20 frames
// until the screen returns.
int countLoopFrames(const std::function<void()>& screenLoop, const std::function<void()>& leave) {
    int counted = 0;
    frameHook = [&](int frame) {
        if (frame == WarmUpFrames) startCounting();
        if (frame == WarmUpFrames + MeasuredFrames) {
            stopCounting();
            counted = MeasuredFrames;
        }
        if (frame >= WarmUpFrames + MeasuredFrames && (frame - WarmUpFrames - MeasuredFrames) % 20 == 0) leave();
    };
    screenLoop();
    frameHook = nullptr;
    return counted;
}

void menuStars() {
    setStarView(MenuStarView);
    starfield.count = 0;
    addStars(StarCount);
}

// The MainMenu in the menu loop, over 400 stars.
int menuScene(const int&) {
    buildGameMenus();
    menuStars();
    currentMenu = MainMenu;
    return countLoopFrames(runMenuLoop, headless::sendQuit);
}

// The PauseMenu as START in a game shows it: after the curtain, the menu loop over 400 stars.
int pauseScene(const int&) {
    buildGameMenus();
    setUpGame();
    return countLoopFrames(pauseGame, [] { tap(Buttons::Start); });
}

// The intro's title screen waiting for a button: the stars, the title and the blinking
// "Press B". The intro runs from its start; its frames up to the title are counted from the
// pictures' sizes, as the intro moves them, and the title's are measured after a warm-up.
int titleScene(const int& presented) {
    buildGameMenus();
    if (!loadLogo()) fail("the Logo in data/ is missing");
    menuStars();
    SDL_Surface* first = pictures.titleHalves[0];
    SDL_Surface* second = pictures.titleHalves[1];
    if (!first || !second) fail("a title picture in data/ is missing");
    TitlePlaces places = startingTitlePlaces(first->w, first->h, second->w, second->h);
    int motionFrames = 0;
    for (TitleMotion motion : {TitleMotion::Drop, TitleMotion::Push, TitleMotion::Sink})
        while (moveTitle(places, motion)) ++motionFrames;
    // The fades (26 frames each: the splash, the picture in and out, the first title
    // picture), the pictures' motions, the grey flash (6) and the clearing veil (5).
    const int beforeTitle = 4 * 26 + motionFrames + 6 + 5;
    const int start = presented;
    int counted = 0;
    frameHook = [&](int frame) {
        const int from = start + beforeTitle + WarmUpFrames, to = from + MeasuredFrames;
        if (frame == from) startCounting();
        if (frame == to) {
            stopCounting();
            counted = MeasuredFrames;
            tap(Buttons::B);
        }
    };
    currentMenu = MainMenu;
    selectedItem = 0;
    playIntro(drawMenu);
    frameHook = nullptr;
    return counted;
}

// A message box over a game, as SELECT shows the objective: the box drawn and presented once.
int promptScene(const int&) {
    buildGameMenus();
    setUpGame();
    playState.objectiveText = "Explode 40 quops in 20 shots";
    constexpr int WarmUpBoxes = 3, MeasuredBoxes = 10;
    int shown = 0;
    idleHook = [&] {
        // The first poll of the wait: the box is drawn and shown.
        if (shown >= WarmUpBoxes) stopCounting();
        ++shown;
        tap(Buttons::A);
    };
    for (int i = 0; i < WarmUpBoxes + MeasuredBoxes; ++i) {
        drawPlayFrame();
        if (i >= WarmUpBoxes) startCounting();
        showOkBox(playState.objectiveText);
    }
    idleHook = nullptr;
    return MeasuredBoxes;
}

// The high-score screen with five-digit records.
int highScoreScene(const int&) {
    buildGameMenus();
    menuStars();
    records.overallHighScore = records.bestShotScore = records.relTimerHighScore = 12345;
    return countLoopFrames(showHighScores, [] { tap(Buttons::Start); });
}

// The challenge grid with every kind of cell: completed, open and locked levels.
int gridScene(const int&) {
    buildGameMenus();
    menuStars();
    for (int n = 1; n <= LevelCount; ++n) levelState(n) = n <= 8 ? Completed : n <= 13 ? Open : Locked;
    return countLoopFrames(showLevelGrid, [] { tap(Buttons::X); });
}

// The tutorial's first message over the live board, with its band.
int tutorialScene(const int&) {
    buildGameMenus();
    setUpGame();
    installMode(FreePlay);
    return countLoopFrames(runTutorial, [] { tap(Buttons::Start); });
}

// Drawing the results over a game's end: the darkened screen and every line, presented once.
int resultsScene(const int&) {
    buildGameMenus();
    setUpGame();
    installMode(FreePlay);
    playState.quopsExploded = 1234;
    playState.shots = 321;
    playState.scores[1] = 215;
    playState.newHighScore = 215;
    constexpr int WarmUpResults = 3, MeasuredResults = 10;
    int shown = 0;
    idleHook = [&] {
        // The first poll of the wait: the drawing is done.
        if (shown >= WarmUpResults) stopCounting();
        ++shown;
        tap(Buttons::A);
    };
    for (int i = 0; i < WarmUpResults + MeasuredResults; ++i) {
        drawPlayFrame();
        if (i >= WarmUpResults) startCounting();
        showResults(ResultStatistics);
    }
    idleHook = nullptr;
    return MeasuredResults;
}

// A recorded game of the corpus (QUOPZ_BENCH_REPLAY names it), verified from its set-up to
// its end, as --verify plays it after start-up; counted per frame of play.
int replayScene(const int&) {
    const char* file = std::getenv("QUOPZ_BENCH_REPLAY");
    if (!file) fail("QUOPZ_BENCH_REPLAY names no replay");
    if (!loadLogo()) fail("the Logo in data/ is missing");
    buildGameMenus();
    if (!readSaveFile()) fail("data/2.png is missing");
    const std::string problem = loadReplayToPlay(file, false);
    if (!problem.empty()) fail(problem.c_str());
    startCounting();
    playLoadedReplay();
    stopCounting();
    if (!playbackVerified()) fail("the replay did not verify");
    return platform::logStep();
}

struct Scene {
    const char* name;
    int (*run)(const int& presented);
    const char* unit;
};

const Scene scenes[] = {
    {"play", playScene, "frames"},
    {"shot", shotScene, "frames"},
    {"blend", blendScene, "calls"},
    {"scale", scaleScene, "calls"},
    {"intro", introScene, "frames"},
    {"menu", menuScene, "frames"},
    {"pause", pauseScene, "frames"},
    {"title", titleScene, "frames"},
    {"prompt", promptScene, "calls"},
    {"highscores", highScoreScene, "frames"},
    {"results", resultsScene, "calls"},
    {"grid", gridScene, "frames"},
    {"tutorial", tutorialScene, "frames"},
    {"replay", replayScene, "frames"},
};

}  // namespace

// A folder of the bench's own, whose data/ links to the build's data files and holds a copy
// of the save file: the results write it, and the player's own must stay as it is.
std::string makeScratchFolder(const std::string& build) {
    char pattern[] = "/tmp/quopz-bench-XXXXXX";
    if (!mkdtemp(pattern)) fail("cannot make a scratch folder");
    const std::string folder = pattern, data = folder + "/data", built = build + "/data";
    if (mkdir(data.c_str(), 0755) != 0) fail("cannot make the scratch data folder");
    DIR* d = opendir(built.c_str());
    if (!d) fail("the build folder has no data/");
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string from = built + "/" + name, to = data + "/" + name;
        if (name == "2.png") {
            std::ifstream in(from, std::ios::binary);
            std::ofstream out(to, std::ios::binary);
            out << in.rdbuf();
        } else if (symlink(from.c_str(), to.c_str()) != 0) {
            fail("cannot link the data files");
        }
    }
    closedir(d);
    return folder;
}

void removeScratchFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: quopz_bench BUILD_FOLDER play|shot|blend|scale|intro|menu|pause|title|prompt|highscores|results|grid|\n"
                     "tutorial|replay\n");
        return 2;
    }
    char here[4096];
    const std::string build = argv[1][0] == '/' ? argv[1] : std::string(getcwd(here, sizeof here)) + "/" + argv[1];
    const std::string scratch = makeScratchFolder(build);
    if (chdir(scratch.c_str()) != 0) fail("cannot enter the scratch folder");
    const Scene* scene = nullptr;
    for (const Scene& s : scenes)
        if (std::strcmp(s.name, argv[2]) == 0) scene = &s;
    if (!scene) fail("unknown scene");

    int presented = 0;
    int counted = -1;
    headless::Script script;
    script.stopAfter(1 << 30);
    script.onFrame = [&](int) {
        ++presented;
        if (frameHook) frameHook(presented);
    };
    script.onIdle = [&](int) {
        if (idleHook) idleHook();
    };
    const headless::Result result = headless::run(script, [&] {
        openMachine();
        counted = scene->run(presented);
        closeMachine();
    });
    removeScratchFolder(scratch);
    if (result.ending != headless::Ending::Returned || counted < 0) fail("the scene did not finish");
    std::printf("%s %d %s\n", scene->name, counted, scene->unit);
    return 0;
}
