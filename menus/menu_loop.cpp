#include "menus/menu_loop.h"

#include "audio/audio.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "menus/menu_model.h"
#include "menus/menu_table.h"
#include "menus/options.h"
#include "platform/platform.h"

#include <string>

namespace {

// One run of the loop, from its start to its return: how it is to end (None while it goes
// on), whether it is the pause menu's, and the run it was started inside. The innermost
// run is the one taking input.
struct MenuRun {
    ScreenEnd end = ScreenEnd::None;
    bool pause = false;
    MenuRun* outer = nullptr;
    int depth = 1;
};
MenuRun* innermost = nullptr;

// The loop's own held directions (not the game's): every run starts with none, and so do
// the menus whenever a screen hands back to them.
HeldDirections menuHeld;

// The menu the one on show was opened from (where the Options go back to).
int openedFrom = MainMenu;

MenuItem& selectedEntry() { return menus[currentMenu][selectedItem]; }

// Shows `menu`: the curtain closes, the menu is drawn with its first entry selected, the
// curtain opens.
void goToMenu(int menu) {
    selectedItem = 0;
    closeCurtain();
    currentMenu = menu;
    drawMenu();
    openCurtain();
}

// A screen handed back: the menus take over anew, with nothing held.
void takeOverAgain() {
    menuHeld = HeldDirections{};
    setStarView(MenuStarView);
}

// What an entry or the back button ran has ended: the menus go on as they are, or show the
// menu that follows a screen, or this run ends with it.
void settle(ScreenEnd end, int next) {
    switch (end) {
        case ScreenEnd::None:
        case ScreenEnd::Declined: break;
        case ScreenEnd::Ended:
        case ScreenEnd::EndedBehindCurtain:
        case ScreenEnd::Dismissed:
            handBack(end, next);
            takeOverAgain();
            break;
        case ScreenEnd::ToMainMenu:
            if (innermost->pause) {
                // "Quit to Menu": the MainMenu shows before the game behind is abandoned.
                closeCurtain();
                currentMenu = MainMenu;
                selectedItem = 0;
                drawMenu();
                openCurtain();
                innermost->end = end;
            } else {
                // A game abandoned from its pause menu, which showed the MainMenu already.
                takeOverAgain();
            }
            break;
        case ScreenEnd::Resume:
            // The menus behind the game are the MainMenu's again: the pause menu's last
            // frame moves its held selection on the MainMenu's entries.
            currentMenu = MainMenu;
            innermost->end = end;
            break;
        case ScreenEnd::Quit:
        case ScreenEnd::LeaveProgram: innermost->end = end; break;
    }
}

// An entry chosen, or the back button: its step or screen runs, then the menu it leads to
// shows, or how the screen ended decides what follows.
void choose(MenuAction action, int next) {
    platform::noteScreen(platform::Screen::Changing);
    const ScreenEnd end = action ? action() : ScreenEnd::None;
    if (end != ScreenEnd::None) return settle(end, next);
    if (next == OpenedFrom) {
        goToMenu(openedFrom);
    } else if (next != StayOnMenu) {
        openedFrom = currentMenu;
        goToMenu(next);
    }
}

// The selection is kept in range by drawMenu, which every frame runs before the events.
void chooseEntry() {
    const MenuItem& entry = selectedEntry();
    choose(entry.action, entry.next);
}
// START, X and Y: one step back.
void goBack() {
    const MenuChoice& back = menuRows[currentMenu].back;
    choose(back.screen ? wiredScreens().*back.screen : back.step, back.next);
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
    [] { innermost->end = ScreenEnd::Quit; },
    // Once the run is to end ("Return to Game", a quit event), what is still queued belongs
    // to the screen it returns to: handled here, a press after "Return to Game" would choose
    // from the menu behind the game.
    [] { return innermost->end != ScreenEnd::None; },
};

// One step of the held directions: up or down moves the selection (wrapping), right or left
// changes an option's value (wrapping past either end).
void stepHeldDirections() {
    const int last = lastIndex(currentMenu);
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
    const EntryRow& row = menuRows[currentMenu].entries[selectedItem];
    if (item.isOption && row.onChange) row.onChange(OptionsEntry(selectedItem));
}

}  // namespace

void drawMenuItemText(SDL_Surface* dest, const MenuItem& item) {
    // Built whole, however long the label: a fixed buffer would cut off the value.
    std::string text = item.label ? item.label : "";
    if (item.isOption) text += std::to_string(item.value);
    drawLargeText(dest, text.c_str(), item.x, item.y + 4, 255, 255, 255);
}

void drawMenu() {
    fillScreen(palette[0].dark);
    const int last = lastIndex(currentMenu);
    if (selectedItem > last) selectedItem = 0;
    else if (selectedItem < 0) selectedItem = last;
    stepStarfield();

    const MenuItem& selected = selectedEntry();
    const int x = selected.x, y = selected.y, w = selected.width;
    blendRect(screen, x - 2, y + 3, x + w, y + 24, SDL_MapRGB(screen->format, 0, 0, 160), 150);
    blitRegion(pictures.menuMarkers[0], screen, 0, 0, x - 24, y + 3, 22, 22);
    blitRegion(pictures.menuMarkers[1], screen, 0, 0, x + w, y + 3, 22, 22);
    for (int i = 0; i <= last; ++i) drawMenuItemText(screen, menus[currentMenu][i]);

    if (menuRows[currentMenu].title == MenuTitle::Paused) {
        const char* title = "|| Paused ||";
        drawLargeText(screen, title, (platform::ScreenWidth - largeTextWidth(title)) / 2, 23, 255, 255, 255);
    } else {
        drawPicture(pictures.logo, 103, 0);
    }
}

namespace {

ScreenEnd runMenus(bool pause) {
    MenuRun here;
    here.pause = pause;
    here.outer = innermost;
    here.depth = innermost ? innermost->depth + 1 : 1;
    // Unlinked however the loop ends (leaving the program unwinds it under the harness).
    struct Running {
        explicit Running(MenuRun& r) : run(r) {
            innermost = &run;
            platform::noteMenuDepth(run.depth);
        }
        ~Running() {
            innermost = run.outer;
            platform::noteMenuDepth(run.depth - 1);
        }
        MenuRun& run;
    } running(here);
    setStarView(MenuStarView);
    selectedItem = 0;
    menuHeld = HeldDirections{};
    for (;;) {
        platform::noteScreen(platform::Screen::Menu);
        drawMenu();
        finishFrame();
        drainScreenEvents(menuKeys);
        if (volumeDelta != 0) {
            stepVolume(NoVolumeLimit);
            showSettingInOption(VolumeEntry);
        }
        if (repeatDue()) stepHeldDirections();
        setStarView(MenuStarView);  // an action may have left another view
        if (here.end != ScreenEnd::None) return here.end;
    }
}

}  // namespace

ScreenEnd runMenuLoop() { return runMenus(false); }

ScreenEnd runMenusFromStart(void (*openOn)(void (*drawMenu)())) {
    currentMenu = MainMenu;
    selectedItem = 0;
    openOn(drawMenu);
    return runMenuLoop();
}

ScreenEnd runPauseMenu() {
    closeCurtain();
    currentMenu = PauseMenu;
    drawMenu();
    openCurtain();
    return runMenus(true);
}

void handBack(ScreenEnd end, int next) {
    switch (end) {
        case ScreenEnd::Ended:
            closeCurtain();
            // Once the curtain has closed over it, the screen is no longer what is on show.
            platform::noteScreen(platform::Screen::Changing);
            [[fallthrough]];
        case ScreenEnd::EndedBehindCurtain:
            currentMenu = next;
            drawMenu();
            openCurtain();
            break;
        case ScreenEnd::Dismissed: currentMenu = next; break;
        default: return;
    }
    if (wiredScreens().handedBack) wiredScreens().handedBack();
}
