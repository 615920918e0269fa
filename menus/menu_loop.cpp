#include "menus/menu_loop.h"

#include "app/startup.h"
#include "audio/audio.h"
#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/splash.h"
#include "gfx/starfield.h"
#include "menus/menu_actions.h"
#include "menus/menu_model.h"
#include "modes/play_loop.h"
#include "platform/platform.h"
#include "save/save_file.h"

bool leaveMenuLoop = false;
bool optionsFromPause = false;

namespace {

// The loop's own held directions (not the game's): every run starts with none.
HeldDirections menuHeld;
int runningLoops = 0;
// Loops busy with their events: an entry's action (a wipe, a game, another screen) runs
// while its loop is busy.
int busyLoops = 0;

MenuItem& selectedEntry() { return menus[currentMenu][selectedItem]; }

void chooseEntry() {
    // The selection is kept in range by drawMenu, which every frame runs before the events.
    if (MenuAction action = selectedEntry().action) action();
}

// START, X and Y: one step back, which on the MainMenu means leaving the game.
void goBack() {
    switch (currentMenu) {
        case MainMenu: leaveProgram();
        case TimerMenu:
        case ChallengeMenu: goToMenu(SinglePlayerMenu); break;
        case OptionsMenu: {
            takeOptionEntries();
            const bool toPause = optionsFromPause;
            optionsFromPause = false;
            goToMenu(toPause ? PauseMenu : MainMenu);
            break;
        }
        case PauseMenu: returnToGame(); break;
        default: goToMenu(MainMenu); break;
    }
}

const ScreenKeys menuKeys = {
    &menuHeld,
    true,
    2,
    buttonTable({
        {Buttons::Start, goBack},
        {Buttons::X, goBack},
        {Buttons::Y, goBack},
        {Buttons::L, playRandomTrack},
        {Buttons::R, playRandomTrack},
        {Buttons::A, chooseEntry},
        {Buttons::B, chooseEntry},
        {Buttons::Click, chooseEntry},
    }),
    nullptr,
    [] { leaveMenuLoop = true; },
    // Once the loop is to return ("Return to Game", a quit event) or the game is abandoned,
    // what is still queued belongs to the screen it returns to: handled here, a press after
    // "Return to Game" would choose from the menu behind the game.
    [] { return leaveMenuLoop || playState.leftToMenu; },
};

// What an option change does at once in the OptionsMenu.
void applyOption(int entry) {
    switch (entry) {
        case QuopSpeedEntry: writeSaveFile(); break;  // the write takes the speed from the entry
        case QuopSetEntry:
            settings.quopSet = optionEntry(QuopSetEntry).value;
            if (!loadPictureSet()) showLoadFailure();
            break;
        case VolumeEntry:
            settings.volume = optionEntry(VolumeEntry).value;
            applyVolume();
            break;
        default: break;
    }
}

// One step of the held directions: up or down moves the selection (wrapping), right or left
// changes an option's value (wrapping past either end).
void stepHeldDirections() {
    const int last = lastIndex[currentMenu];
    if (menuHeld.up) {
        if (--selectedItem < 0) selectedItem = last;
    } else if (menuHeld.down) {
        if (++selectedItem > last) selectedItem = 0;
    }
    if (!menuHeld.right && !menuHeld.left) return;
    MenuItem& item = selectedEntry();
    // Wide, so that a value read from the save file cannot overflow by one step.
    long long value = item.value;
    if (item.isOption) value += menuHeld.right ? 1 : -1;
    if (value > item.max) value = item.min;
    else if (value < item.min) value = item.max;
    item.value = int(value);
    if (currentMenu == OptionsMenu && item.isOption) applyOption(selectedItem);
}

}  // namespace

void drawMenu() {
    fillScreen(palette[0].dark);
    const int last = lastIndex[currentMenu];
    if (selectedItem > last) selectedItem = 0;
    else if (selectedItem < 0) selectedItem = last;
    stepStarfield();

    const MenuItem& selected = selectedEntry();
    const int x = selected.x, y = selected.y, w = selected.width;
    blendRect(screen, x - 2, y + 3, x + w, y + 24, SDL_MapRGB(screen->format, 0, 0, 160), 150);
    blitRegion(pictures.menuMarkers[0], screen, 0, 0, x - 24, y + 3, 22, 22);
    blitRegion(pictures.menuMarkers[1], screen, 0, 0, x + w, y + 3, 22, 22);
    for (int i = 0; i <= last; ++i) drawMenuItemText(screen, menus[currentMenu][i]);

    if (currentMenu == PauseMenu) {
        const char* title = "|| Paused ||";
        drawLargeText(screen, title, (platform::ScreenWidth - largeTextWidth(title)) / 2, 23, 255, 255, 255);
    } else {
        drawPicture(pictures.logo, 103, 0);
    }
}

void runMenuLoop() {
    // Counted down however the loop ends (leaving the program unwinds it under the harness).
    struct Running {
        Running() { ++runningLoops; }
        ~Running() { --runningLoops; }
    } running;
    setStarView(MenuStarView);
    selectedItem = 0;
    leaveMenuLoop = false;
    menuHeld = HeldDirections{};
    for (;;) {
        drawMenu();
        finishFrame();
        {
            struct Busy {
                Busy() { ++busyLoops; }
                ~Busy() { --busyLoops; }
            } busy;
            drainScreenEvents(menuKeys);
        }
        if (volumeDelta != 0) {
            stepVolume(NoVolumeLimit);
            optionEntry(VolumeEntry).value = settings.volume;
        }
        if (repeatDue()) stepHeldDirections();
        setStarView(MenuStarView);  // an action may have left another view
        if (leaveMenuLoop) break;
    }
    leaveMenuLoop = false;
}

int menuLoopDepth() { return runningLoops; }

bool menuShowing() { return runningLoops > 0 && busyLoops == runningLoops - 1; }

void reenterMenuLoop() {
    menuHeld = HeldDirections{};
    leaveMenuLoop = false;
    playState.leftToMenu = false;
    setStarView(MenuStarView);
}
