// The browser tests' check page: the game compiled for the page, run by the test harness's
// machine (virtual time, scripted buttons) through the walk that the desktop's
// quopz_web_walk recorded (the page hands its text over as window.quopzWalk), each frame
// shown on the canvas as the game's page shows it. The frames the walk names are kept for
// tests/web/run.js to compare with the desktop's.
//
// The walk's lines:  save N N ... (the save file's numbers)   event STEP TYPE BUTTON
//                    capture STEP NAME                         end STEP
#include "app/startup.h"
#include "gfx/assets.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "platform/web_canvas.h"

#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Kept {
    std::string name;
    headless::SurfacePtr frame;
};
std::map<int, Kept> kept;  // by step
std::vector<const Kept*> keptInOrder;
int state = 0;  // 0 running, 1 the walk ended as the desktop's did, 2 it did not
int stepsTaken = 0;

std::string walkText() { return emscripten_run_script_string("String(window.quopzWalk || '')"); }

// The screen as it is now, if the walk names this step.
void keepStep(int step) {
    stepsTaken = step + 1;
    auto it = kept.find(step);
    if (it == kept.end() || it->second.frame) return;
    it->second.frame.reset(SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE));
    keptInOrder.push_back(&it->second);
}

}  // namespace

// What the desktop's command line provides the harness with; the page has none.
const char* platform::gameVersion() { return QUOPZ_VERSION; }

extern "C" {
EMSCRIPTEN_KEEPALIVE int check_state() { return state; }
EMSCRIPTEN_KEEPALIVE int check_steps() { return stepsTaken; }
EMSCRIPTEN_KEEPALIVE int check_frames() { return int(keptInOrder.size()); }
EMSCRIPTEN_KEEPALIVE const char* check_name(int i) { return keptInOrder.at(i)->name.c_str(); }
EMSCRIPTEN_KEEPALIVE const void* check_pixels(int i) { return keptInOrder.at(i)->frame->pixels; }
EMSCRIPTEN_KEEPALIVE int check_pitch(int i) { return keptInOrder.at(i)->frame->pitch; }
// Shows kept frame i on the canvas, as the page shows a presented frame.
EMSCRIPTEN_KEEPALIVE void check_show(int i) { platform::showOnPage(keptInOrder.at(i)->frame.get()); }
}

int main() {
    headless::Script script;
    std::istringstream walk(walkText());
    std::string word, save;
    int endStep = -1;
    while (walk >> word) {
        if (word == "save") {
            std::getline(walk, save);
            std::istringstream numbers(save);
            save.clear();
            for (std::string n; numbers >> n;) save += n + "\n";
        } else if (word == "event") {
            int step = 0, type = 0, button = 0;
            walk >> step >> type >> button;
            SDL_Event e{};
            e.type = Uint8(type);
            if (type == SDL_JOYBUTTONDOWN || type == SDL_JOYBUTTONUP) {
                e.jbutton.type = e.type;
                e.jbutton.button = Uint8(button);
                e.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            }
            script.events.emplace(step, e);
        } else if (word == "capture") {
            int step = 0;
            walk >> step;
            std::getline(walk >> std::ws, kept[step].name);
        } else if (word == "end") {
            walk >> endStep;
        }
    }
    if (kept.empty() || endStep < 0) {
        std::fprintf(stderr, "check: no walk\n");
        state = 2;
        return 0;
    }
    // The walk's save file in place of the link to the shipped one.
    unlink("data/2.png");
    if (FILE* out = std::fopen("data/2.png", "w")) {
        std::fputs(save.c_str(), out);
        std::fclose(out);
    }

    // Each frame is shown, and the browser has its turn, as in the game's page.
    script.onFrame = [](int step) {
        keepStep(step);
        platform::showOnPage(screen);
        emscripten_sleep(0);
    };
    script.onIdle = [](int step) {
        keepStep(step);
        emscripten_sleep(0);
    };
    script.stopAfter(endStep + 100);
    const headless::Result result = headless::run(script, runProgram);
    // The desktop's walk ended at `endStep` with the program's leaving.
    const bool same = result.ending == headless::Ending::LeftProgram && result.steps == endStep &&
                      keptInOrder.size() == kept.size();
    if (!same)
        std::fprintf(stderr, "check: the walk ended at step %d (%d), not at %d\n", result.steps,
                     int(result.ending), endStep);
    state = same ? 1 : 2;
    // Leaving as the game's page leaves: the page stores what the walk wrote and lets the
    // game run in another tab (the two-tab test plays a walk as one of them).
    emscripten_force_exit(0);
    return 0;
}
