#include "modes/high_scores.h"

#include "audio/audio.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "menus/menu_loop.h"
#include "menus/menu_model.h"
#include "modes/game_recorder.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <array>

namespace {

// Where each record stands on the screen, in recordTable's order (save/save_file.h).
struct RecordLine {
    const char* label;
    int x, y, width;  // width 0: centred, measured by its own label
};

// clang-format off
constexpr std::array<RecordLine, RecordCount> recordLines = {{
    //  label                            x    y  width     the record (recordTable)
    {"Overall High Score: ",          57,  30, 206},  // overallHighScore
    {"Highest Score in 1 Shot: ",     34,  54, 252},  // bestShotScore
    {"Longest Time In Rel.Timer: ",   21,  78, 278},  // longestRelTimer
    {"HighScore without Missing: ",   25, 102, 270},  // noMissHighScore
    {"Most Sets in 1 Shot: ",         55, 126, 210},  // mostSetsInShot
    {"Most Quops in 1 Shot: ",        51, 150, 218},  // mostQuopsInShot
    {"Highscore in Rel.Timer: ",      48, 174, 224},  // relTimerHighScore
    {"Highscore in Fixed Timer:  ",    0, 198,   0},  // fixedTimerHighScore
}};
// clang-format on

// The screen's nine lines, built afresh when it opens: the title, then the records with
// the values they had then.
std::array<MenuItem, 9> lines;
// How the screen is left, once it is: through the curtain, or at once (a quit event).
ScreenEnd leaving = ScreenEnd::None;

void buildLines() {
    lines = {};
    lines[0].label = "High Scores";
    lines[0].x = 111;
    lines[0].y = 6;
    lines[0].width = 101;
    for (size_t i = 0; i < recordLines.size(); ++i) {
        const RecordLine& r = recordLines[i];
        MenuItem& line = lines[i + 1];
        line.label = r.label;
        line.isOption = true;
        line.value = records.*recordTable[i].field;
        line.y = r.y;
        line.width = r.width ? r.width : largeTextWidth(r.label);
        line.x = r.width ? r.x : (platform::ScreenWidth - line.width) / 2;
    }
}

void drawHighScores() {
    fillScreen(palette[0].dark);
    drawSmallText(screen, "- Press Select to Reset all scores -", 45, 220, 255, 255, 255);
    stepStarfield();
    // The title wears the menus' selection.
    blendRect(screen, 109, 9, 212, 30, SDL_MapRGB(screen->format, 0, 0, 160), 150);
    blitRegion(pictures.menuMarkers[0], screen, 0, 0, 87, 9, 22, 22);
    blitRegion(pictures.menuMarkers[1], screen, 0, 0, 212, 9, 22, 22);
    for (const MenuItem& line : lines) drawMenuItemText(screen, line);
}

void leave() { leaving = ScreenEnd::Ended; }

void eraseRecords() {
    for (const RecordField& r : recordTable) records.*r.field = 0;
    eraseRecordReplays();
    leave();
}

const ScreenKeys highScoreKeys = {
    &heldDirections,
    false,
    0,  // the volume keys do nothing here
    buttonTable({
        {Buttons::Start, leave},
        {Buttons::A, leave},
        {Buttons::B, leave},
        {Buttons::X, leave},
        {Buttons::Y, leave},
        {Buttons::Click, leave},
        {Buttons::Select, eraseRecords},
        {Buttons::L, playRandomTrack},
        {Buttons::R, playRandomTrack},
    }),
    nullptr,
    [] { leaving = ScreenEnd::Dismissed; },
    [] { return leaving != ScreenEnd::None; },  // what is still queued is the menus'
};

}  // namespace

ScreenEnd showHighScores() {
    closeCurtain();
    platform::noteScreen(platform::Screen::HighScores);
    buildLines();
    drawHighScores();
    openCurtain();
    leaving = ScreenEnd::None;
    while (leaving == ScreenEnd::None) {
        drawHighScores();
        finishFrame();
        drainScreenEvents(highScoreKeys);
    }
    return leaving;
}
