/*
 * Sets up and drives whole runs of the game for the tests, and checks what the frames show. A
 * GameFolder makes a temporary folder the working directory, and it has to exist before anything
 * that opens a relative path such as data/26.png. A Player holds a queue of conditions and
 * actions; attach hooks it to a script, and each frame or idle step of the run then moves that
 * queue on. The conditions read the game's global state and the platform's screen record, so they
 * hold only for the step in which they are asked. The picture checks compare a frame with the
 * loaded pictures and fonts, and fail once forgetAssets has released those.
 */
#include "test_support.h"

#include "app/startup.h"
#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/intro.h"
#include "gfx/text_cache.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/challenge.h"
#include "modes/game_modes.h"
#include "platform/buttons.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <SDL_image.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Skipping names that begin with a dot also drops the "." and ".." entries. A folder that cannot
// be opened gives an empty list.
std::vector<std::string> dataFiles() {
    std::vector<std::string> names;
    if (DIR* d = opendir(QUOPZ_DATA_DIR)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

// The data files are linked rather than copied, but the save is a real file, so that a game
// writing it changes only this folder. Naming 2.png in `without` leaves the folder with no save at
// all.
GameFolder::GameFolder(const std::vector<std::string>& without) {
    char buffer[4096];
    previous = getcwd(buffer, sizeof buffer) ? buffer : ".";
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quopz-test-XXXXXX";
    folder = mkdtemp(pattern);
    const std::string data = folder + "/data";
    mkdir(data.c_str(), 0755);
    auto leftOut = [&without](const std::string& name) {
        for (const std::string& w : without)
            if (w == name) return true;
        return false;
    };
    for (const std::string& name : dataFiles()) {
        if (name == "2.png" || leftOut(name)) continue;
        const std::string from = std::string(QUOPZ_DATA_DIR) + "/" + name, to = data + "/" + name;
        EXPECT_EQ(symlink(from.c_str(), to.c_str()), 0) << to;
    }
    // The build's own data/2.png is whoever plays from build/; every test starts from the
    // first save an install gets, whatever was played there.
    if (!leftOut("2.png")) {
        std::ifstream in(QUOPZ_FIRST_SAVE, std::ios::binary);
        EXPECT_TRUE(in) << QUOPZ_FIRST_SAVE;
        std::ofstream out(data + "/2.png", std::ios::binary);
        out << in.rdbuf();
    }
    EXPECT_EQ(chdir(folder.c_str()), 0);
}

GameFolder::~GameFolder() {
    // The working directory belongs to the whole process, so it is put back before the folder
    // goes. Going on after a failure would run later tests in a deleted directory.
    if (chdir(previous.c_str()) != 0) std::abort();
    std::error_code ignored;
    // Removes the links themselves, not the files they point to. The error_code form reports a
    // failure without throwing out of the destructor.
    std::filesystem::remove_all(folder, ignored);
}

void GameFolder::writeSaveFile(const std::string& text) const {
    std::ofstream(folder + "/data/2.png", std::ios::binary | std::ios::trunc) << text;
}

// A missing save reads as an empty string.
std::string GameFolder::readSaveFile() const {
    std::ifstream in(folder + "/data/2.png", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

headless::Result runGame(headless::Script& script) { return headless::run(script, runProgram); }

// Counts the frames before the title is complete by running the game's own moveTitle on pictures
// of the same size: 1 + 104 + 6 = 111 frames, plus one for each move of the fall.
int titleStep() {
    headless::SurfacePtr first(IMG_Load("data/26.png")), second(IMG_Load("data/27.png"));
    EXPECT_TRUE(first && second) << "no title pictures in data/";
    if (!first || !second) return 0;
    TitlePlaces places = startingTitlePlaces(first->w, first->h, second->w, second->h);
    int falling = 0;
    // `places` carries over from one motion to the next, so their order affects the count.
    for (TitleMotion motion : {TitleMotion::Drop, TitleMotion::Push, TitleMotion::Sink})
        while (moveTitle(places, motion)) ++falling;
    const int splash = 1, fades = 4 * 26, flash = 6;
    return splash + fades + falling + flash;
}

// Pressed after the splash's frame: opening the joystick at start-up drops anything earlier.
void skipIntro(headless::Script& script) { script.tap(1, Buttons::B); }

int firstMenuStep() {
    const int closing = 8, opening = 16;
    return titleStep() + closing + opening;
}

// Each run starts as a fresh process would and leaves nothing loaded for the next test: a
// failure screen draws whatever Logo it finds, and text draws whenever a font is open.
void forgetAssets() {
    // Takes the pointer by reference so that the global itself becomes null; a second call then
    // frees nothing twice.
    auto drop = [](SDL_Surface*& s) {
        if (s) SDL_FreeSurface(s);
        s = nullptr;
    };
    drop(pictures.logo);
    drop(pictures.panel);
    for (auto* group : {&pictures.menuMarkers, &pictures.curtainHalves, &pictures.titleHalves})
        for (SDL_Surface*& s : *group) drop(s);
    for (SDL_Surface*& s : pictures.quops) drop(s);
    for (SDL_Surface*& s : pictures.explosionFrames) drop(s);
    clearTextCache();
    for (TTF_Font** face : {&fontSet.small, &fontSet.title, &fontSet.large, &fontSet.body}) {
        if (*face) TTF_CloseFont(*face);
        *face = nullptr;
    }
}


// The condition is asked again at each step until it holds; the action then runs once. Later
// entries wait behind it, so a condition that never holds stalls the rest of the plan.
Player& Player::then(Condition ready, Action act) {
    plan.emplace_back(std::move(ready), std::move(act));
    return *this;
}

void Player::press(int button) { headless::sendPress(button); }
void Player::release(int button) { headless::sendRelease(button); }

void Player::tap(int button, int frames) {
    press(button);
    // onStep sends the release: a tap at step 12 with 2 frames is let go at step 14, or at the
    // first step seen after that.
    releases.emplace_back(stepNow + frames, button);
}

// The hooks keep `this`, so the player must stay alive and in place for the whole run. They
// replace the script's own onFrame and onIdle; a test that wants to watch as well passes
// onStepToo.
void Player::attach(headless::Script& script, std::function<void(int, bool)> onStepToo, bool pastIntro) {
    if (pastIntro) skipIntro(script);
    extra = std::move(onStepToo);
    script.onFrame = [this](int step) { onStep(step, false); };
    script.onIdle = [this](int step) { onStep(step, true); };
}

// The observer goes first, then the releases that are due, then at most one plan entry, so a
// button whose tap has ended is up before the plan can press it again.
void Player::onStep(int step, bool idle) {
    stepNow = step;
    idleNow = idle;
    if (extra) extra(step, idle);
    for (size_t i = 0; i < releases.size();) {
        if (releases[i].first <= step) {
            release(releases[i].second);
            releases.erase(releases.begin() + long(i));
        } else {
            // Moves on only when nothing was erased, since erasing shifts the next release into
            // this index.
            ++i;
        }
    }
    // One plan step per game step, so that each acts on what the previous one caused.
    if (!plan.empty() && plan.front().first()) {
        Action act = std::move(plan.front().second);
        plan.pop_front();
        act();
    }
}

// Holds Down until the entry is selected, then lets go and taps A as a separate plan entry. Only
// Down is used, so an entry above the current one is reached only if the selection wraps round.
Player& Player::choose(int menu, int entry) {
    then([menu] { return onMenu(menu); }, [this, entry] {
        if (selectedItem != entry) press(Buttons::Down);
    });
    then([entry] { return selectedItem == entry; }, [this] {
        release(Buttons::Down);
        tap(Buttons::A);
    });
    return *this;
}

int menuLoopDepth() { return platform::screenRecord().menuDepth; }
bool menuShowing() { return platform::screenRecord().screen == platform::Screen::Menu; }
// With the pause menu open the record says Menu, not Game; the second menu loop is what shows that
// a game is still underneath.
bool gameInPlay() { return platform::screenRecord().screen == platform::Screen::Game || menuLoopDepth() >= 2; }

// playState is global and outlives a test. Doing this in a destructor covers a test that returns
// early from a failed ASSERT too.
HandOverRestored::~HandOverRestored() {
    installMode(FreePlay);
    playState.playerCount = 1;
    playState.currentPlayer = 0;
    playState.turnsLeft = 0;
}

bool onMenu(int menu) { return menuLoopDepth() == 1 && menuShowing() && currentMenu == menu; }
bool inGame() { return gameInPlay() && menuLoopDepth() == 1; }
bool inPause() { return gameInPlay() && menuLoopDepth() == 2 && menuShowing() && currentMenu == PauseMenu; }

// Counts the pixels that differ from the curtain, with offset 0 for closed and negative values for
// halves drawn apart. At -60 the left half's columns 60 to 159 are expected at x 0 to 99, and the
// right half's columns 0 to 99 at x 220 to 319; the gap between is not looked at. A missing
// surface gives -1, which cannot be taken for a perfect match of 0.
int offTheCurtain(SDL_Surface* frame, int offset) {
    SDL_Surface* left = pictures.curtainHalves[0];
    SDL_Surface* right = pictures.curtainHalves[1];
    if (!frame || !left || !right) return -1;
    int off = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < offset + 160; ++x)
            off += !(headless::pixelAt(frame, x, y) == headless::pixelAt(left, x - offset, y));
        for (int x = 160 - offset; x < 320; ++x)
            off += !(headless::pixelAt(frame, x, y) == headless::pixelAt(right, x - 160 + offset, y));
    }
    return off;
}

std::vector<int> closingOffsets() {
    std::vector<int> offsets;
    for (int o = -160; o <= 0; o += 20) offsets.push_back(o);
    return offsets;
}

std::vector<int> openingOffsets() {
    std::vector<int> offsets;
    for (int o = 0; o >= -150; o -= 15) offsets.push_back(o);
    return offsets;
}

// The game goes on drawing into `screen`, so a frame to be examined later needs its own copy.
headless::SurfacePtr copyOfScreen() {
    return headless::SurfacePtr(SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE));
}

namespace {

bool near(const headless::Rgb& p, const headless::Rgb& c) {
    return std::abs(p.r - c.r) <= 10 && std::abs(p.g - c.g) <= 10 && std::abs(p.b - c.b) <= 10;
}

// `share`: the part of the glyphs' solid pixels that must show the colour (the rest may be
// covered by what is drawn over the text).
bool showsText(SDL_Surface* frame, TTF_Font* font, const char* text, int x, int y,
               const headless::Rgb& colour = {255, 255, 255}, double share = 1.0) {
    // White serves only to render the shape; the alpha picks out the glyph pixels, and `colour` is
    // what the frame is compared with.
    SDL_Color white{255, 255, 255, 0};
    headless::SurfacePtr rendering(font ? TTF_RenderText_Blended(font, text, white) : nullptr);
    if (!rendering || !frame) return false;
    SDL_Surface* r = rendering.get();
    // A negative x asks for centred text: a rendering 100 pixels wide is looked for at 110.
    if (x < 0) x = (320 - r->w) / 2;
    // The glyphs' solid pixels must all be in the colour where the text is drawn; anywhere
    // else the same test fails on most of them.
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -3; dx <= 3; ++dx) {
            int solid = 0, matching = 0;
            for (int ty = 0; ty < r->h; ++ty) {
                for (int tx = 0; tx < r->w; ++tx) {
                    Uint8 cr, cg, cb, ca;
                    // The pitch is in bytes and a pixel takes four, hence the division.
                    SDL_GetRGBA(static_cast<Uint32*>(r->pixels)[ty * r->pitch / 4 + tx], r->format, &cr, &cg, &cb, &ca);
                    // Pixels at a glyph's edge are blended with whatever lies behind them, so only
                    // fully opaque ones can be compared.
                    if (ca < 255) continue;
                    const int fx = x + dx + tx, fy = y + dy + ty;
                    if (fx < 0 || fy < 0 || fx >= frame->w || fy >= frame->h) continue;
                    ++solid;
                    matching += near(headless::pixelAt(frame, fx, fy), colour);
                }
            }
            // The minimum keeps a rendering that is blank or almost wholly outside the frame from
            // matching on next to nothing.
            if (solid > 10 && matching >= share * solid) return true;
        }
    }
    return false;
}

}  // namespace

bool showsBodyText(SDL_Surface* frame, const char* text, int x, int y) {
    return showsText(frame, fontSet.body, text, x, y);
}

bool showsLargeText(SDL_Surface* frame, const char* text, int x, int y) {
    return showsText(frame, fontSet.large, text, x, y);
}

bool showsSmallText(SDL_Surface* frame, const char* text, int x, int y) {
    return showsText(frame, fontSet.small, text, x, y);
}

// The text is indexed row first and the board column first. The loop sets just the kind and
// explosionDone, and at() throws if a row is missing or short.
void layKinds(const std::vector<std::string>& rows) {
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const char c = rows.at(y).at(x);
            board[x][y].kind = c == '.' ? 0 : c - '0';
            board[x][y].explosionDone = true;
        }
    countBoard();
}

bool showsTitleText(SDL_Surface* frame, const char* text, int x, int y, const headless::Rgb& colour) {
    // The title face's rendering starts 14 pixels below the place it is drawn at.
    return showsText(frame, fontSet.title, text, x, y + 14, colour, 0.9);
}

// Looks for a right-aligned number: digits 24 pixels wide with `right` at 300 start at 276.
// `right` must not be less than the width, as a negative x would mean centred.
bool showsBodyNumber(SDL_Surface* frame, int number, int right, int y) {
    const std::string digits = std::to_string(number);
    int w = 0, h = 0;
    if (!fontSet.body || TTF_SizeText(fontSet.body, digits.c_str(), &w, &h) != 0) return false;
    return showsBodyText(frame, digits.c_str(), right - w, y);
}

// Only queues the way through the menus; nothing is pressed until the attached script runs.
void planStart(Player& player, int mode) {
    switch (mode) {
        case FreePlay: player.choose(MainMenu, 0).choose(SinglePlayerMenu, 3); break;
        case NoMiss: player.choose(MainMenu, 0).choose(SinglePlayerMenu, 2); break;
        case FixedTimer: player.choose(MainMenu, 0).choose(SinglePlayerMenu, 1).choose(TimerMenu, 0); break;
        case RelativeTimer: player.choose(MainMenu, 0).choose(SinglePlayerMenu, 1).choose(TimerMenu, 1); break;
        case MultiPlayer:
            player.choose(MainMenu, 1).choose(MultiPlayerMenu, 2);
            // "Player %i goes first" waits for a button before the first frame.
            player.then([&player] { return player.idle(); }, [&player] { player.tap(Buttons::A); });
            break;
        default: break;
    }
}

bool onGrid(const Player& player) {
    return platform::screenRecord().screen == platform::Screen::LevelGrid && !player.idle();
}

void planGrid(Player& player) { player.choose(MainMenu, 0).choose(SinglePlayerMenu, 0); }

// Levels count from 1, five to a row, so level 14 is row 2, column 3. The cursor goes down to the
// row first, then right to the column, and `button` is tapped there.
void planCursorTo(Player& player, int level, int button) {
    const int row = (level - 1) / 5, column = (level - 1) % 5;
    player.then([&player] { return onGrid(player); }, [&player, row] {
        if ((gridCursorLevel() - 1) / 5 != row) player.press(Buttons::Down);
    });
    player.then([row] { return (gridCursorLevel() - 1) / 5 == row; }, [&player, column] {
        // Down is let go before Right is pressed, so that the cursor stays in the row it has
        // reached.
        player.release(Buttons::Down);
        if ((gridCursorLevel() - 1) % 5 != column) player.press(Buttons::Right);
    });
    player.then([level] { return gridCursorLevel() == level; }, [&player, button] {
        player.release(Buttons::Right);
        player.tap(button);
    });
}
