#include "menus/menu_table.h"

#include "gfx/draw.h"
#include "menus/options.h"
#include "platform/platform.h"

namespace {

MenuScreens wired{};

// "Quit", and back on the MainMenu: the menus end, and the program with them.
ScreenEnd leaveTheGame() { return ScreenEnd::LeaveProgram; }

// The columns of a row, by what an entry does.
constexpr EntryPlace at(int x, int width) { return {x, width, nullptr}; }
constexpr EntryPlace centred(const char* measure) { return {0, 0, measure}; }

constexpr MenuChoice goTo(int menu) { return {nullptr, nullptr, menu}; }
constexpr MenuChoice run(MenuAction step, int next = StayOnMenu) { return {step, nullptr, next, true}; }
// A wired screen; once it hands back, `after` shows.
constexpr MenuChoice start(MenuAction MenuScreens::*screen, int after = MainMenu) { return {nullptr, screen, after}; }

constexpr EntryRow entry(const char* label, EntryPlace place, MenuChoice choice) {
    return {label, place, false, 0, 0, 0, nullptr, choice};
}
constexpr EntryRow option(const char* label, EntryPlace place, int min, int max, int start,
                          void (*onChange)(OptionsEntry) = nullptr) {
    return {label, place, true, min, max, start, onChange, MenuChoice{}};
}

using S = MenuScreens;

}  // namespace

// Each row: the menu, its title, its back button (START, X, Y), then its entries from the
// top: entry(label, place, what choosing it does) or option(label, place, min, max,
// built-in value, what a change by left or right does at once).
// clang-format off
constexpr std::array<MenuRow, MenuCount> menuRows = {{
    {MainMenu, MenuTitle::Logo, run(leaveTheGame), {{
        entry("Single Player",  at(100, 120),              goTo(SinglePlayerMenu)),
        entry("Multi-Player",   at(105, 110),              goTo(MultiPlayerMenu)),
        entry("High Scores",    at(111, 101),              start(&S::highScores)),
        entry("Options",        at(127, 65),               goTo(OptionsMenu)),
        entry("Quit",           at(141, 38),               run(leaveTheGame)),
    }}},
    {SinglePlayerMenu, MenuTitle::Logo, goTo(MainMenu), {{
        entry("Challenge Mode", centred("Challenge Mode"), start(&S::levelGrid, SinglePlayerMenu)),
        entry("Timer Mode",     at(112, 95),               goTo(TimerMenu)),
        entry("No-Miss Mode",   centred("No-Miss Mode"),   start(&S::noMiss)),
        entry("FreePlay",       at(122, 75),               start(&S::freePlay)),
        entry("Tutorial",       centred("Tutorial"),       start(&S::tutorial)),
    }}},
    // The level grid draws itself; only its back button is the menus'.
    {ChallengeMenu, MenuTitle::Logo, goTo(SinglePlayerMenu), {}},
    {TimerMenu, MenuTitle::Logo, goTo(SinglePlayerMenu), {{
        entry("Fixed Timer",    at(108, 103),              start(&S::fixedTimer)),
        entry("Relative Timer", at(96, 128),               start(&S::relativeTimer)),
    }}},
    {MultiPlayerMenu, MenuTitle::Logo, goTo(MainMenu), {{
        //     label            place                      min max start
        option("Players: ",     at(112, 95),               2,  6,  2),
        option("Turn Limit: ",  centred("Turn Limit:   "), 2,  50, 20),
        entry("Start!",         centred("Start !"),        start(&S::multiPlayer)),
    }}},
    // The entries that stand for settings show them, and a change takes effect at once.
    {OptionsMenu, MenuTitle::Logo, run(leaveOptions, OpenedFrom), {{
        option("Quop Speed: ",  at(100, 120),              1,  3,   1,  changeOption),
        option("Quop Set: ",    centred("Quop Set:  "),    1,  2,   1,  changeOption),
        option("Volume: ",      centred("Volume:    "),    0,  128, 90, changeOption),
        entry("Save Settings",  centred("Save Settings"),  run(saveSettings, OpenedFrom)),
        entry("Reset Settings", centred("Reset Settings"), run(resetSettings)),
    }}},
    {PauseMenu, MenuTitle::Paused, start(&S::returnToGame), {{
        entry("Return to Game", centred("Return to Game"), start(&S::returnToGame)),
        entry("Reset Game",     centred("Reset Game"),     start(&S::resetGame)),
        entry("Options",        centred("Options"),        goTo(OptionsMenu)),
        entry("Quit to Menu",   centred("Quit to Menu"),   start(&S::quitToMenu)),
    }}},
}};
// clang-format on

namespace {

constexpr bool leadsSomewhere(const MenuChoice& c) { return c.hasStep || c.screen || c.next != StayOnMenu; }

constexpr bool entryWellFormed(const EntryRow& e) {
    if (!e.label || !e.label[0]) return false;
    if (e.place.measure ? (e.place.x || e.place.width) : e.place.width <= 0) return false;
    if (e.isOption) return e.min <= e.start && e.start <= e.max && !leadsSomewhere(e.choice);
    return !e.onChange && leadsSomewhere(e.choice) && !(e.choice.hasStep && e.choice.screen);
}

constexpr bool rowsWellFormed() {
    for (int m = 0; m < MenuCount; ++m) {
        const MenuRow& row = menuRows[m];
        if (row.menu != m) return false;
        if (!leadsSomewhere(row.back)) return false;
        // Only the grid's place is empty; the entries past a menu's count are.
        if ((row.entryCount() == 0) != (m == ChallengeMenu)) return false;
        for (int i = 0; i < MaxEntries; ++i) {
            const EntryRow& e = row.entries[i];
            if (i < row.entryCount() ? !entryWellFormed(e) : e.label != nullptr) return false;
        }
    }
    return true;
}
static_assert(rowsWellFormed(), "one row per menu in the order of MenuIndex, every entry placed and leading somewhere");

// The option entries the settings are kept in stand where OptionsEntry says.
constexpr bool optionsWhereTheSettingsAre() {
    const auto& e = menuRows[OptionsMenu].entries;
    for (int i : {QuopSpeedEntry, QuopSetEntry, VolumeEntry})
        if (!e[i].isOption || e[i].onChange != changeOption) return false;
    return true;
}
static_assert(optionsWhereTheSettingsAre(), "the settings' entries are the OptionsMenu's first three");

constexpr int EntryY[MaxEntries] = {70, 94, 118, 142, 166};

}  // namespace

const MenuScreens& wiredScreens() { return wired; }

void buildMenus(const MenuScreens& screens) {
    wired = screens;
    menus = {};
    for (const MenuRow& row : menuRows) {
        for (int i = 0; i < row.entryCount(); ++i) {
            const EntryRow& e = row.entries[i];
            MenuItem& item = menus[row.menu][i];
            item.label = e.label;
            item.width = e.place.measure ? largeTextWidth(e.place.measure) : e.place.width;
            item.x = e.place.measure ? (platform::ScreenWidth - item.width) / 2 : e.place.x;
            item.y = EntryY[i];
            item.isOption = e.isOption;
            item.min = e.min;
            item.max = e.max;
            item.value = e.start;
            item.action = e.choice.screen ? screens.*e.choice.screen : e.choice.step;
            item.next = e.choice.next;
        }
    }
}
