// Recording and playing back the console's input to one game (console_log.h).
#include "platform/console_log.h"
#include "platform/platform_state.h"

#include <cstdio>
#include <utility>

namespace platform {

namespace {

// The log being recorded or played back; this file's alone (the rest of the platform asks
// playingBack()).
struct LogState {
    enum class Mode { Off, Recording, Playing } mode = Mode::Off;
    ConsoleLog log;
    int step = 0;
    std::size_t next = 0;       // playback: the next input of the log
    std::size_t nextClock = 0;  // playback: the next wall-clock reading
    int waitsTaken = 0;         // playback: empty polls taken of the next Wait
    int emptyPolls = 0;         // recording: polls that found nothing since the last item
    unsigned ticksLogged = 0;   // recording: how many ticks landed are in the log
    int readings = 0;           // readings of the time left in this step so far
    bool watching = false;
    int watcherVolume = 0;      // watching: +1 while the player holds VOL+, -1 for VOL-
    bool watcherStopped = false;  // watching: the watcher ended the playback
    int divergedAt = -1;
    std::string problem;
};

// Turns one game's console input into an ordered log and later feeds that log back in place of the
// machine's own input. The functions share logState: while recording they append what the game
// met, while playing they match the item at `next` against what the game does now and move `next`
// past it. Items match by step and order, so logStepEnds has to run once at the end of each step
// in both modes. A leftover item, a differing check or a step too many ends in diverge, which
// leaves the program through the leave handler.
LogState logState;

bool isVolumeKey(int button) { return button == Buttons::VolUp || button == Buttons::VolDown; }

// Every item that follows polls which found nothing, in the same step, says so first: a
// playback must find nothing at the same polls.
void append(LogItem item, int value, uint32_t check = 0) {
    // Two empty polls and then a press of button 5 in step 7 become {7, Wait, 2, 0} and {7, Press,
    // 5, 0}.
    if (logState.emptyPolls > 0) {
        logState.log.inputs.push_back({logState.step, LogItem::Wait, logState.emptyPolls, 0});
        logState.emptyPolls = 0;
    }
    logState.log.inputs.push_back({logState.step, item, value, check});
}

const char* itemName(LogItem item) {
    switch (item) {
        case LogItem::Press: return "a button press";
        case LogItem::Release: return "a button release";
        case LogItem::Quit: return "a quit event";
        case LogItem::Leave: return "the player's leaving";
        case LogItem::Tick: return "a tick of the game clock";
        case LogItem::Wait: return "a poll that found nothing";
        case LogItem::Check: return "a shot";
    }
    return "an input";
}

// The game went apart from the log: the playback stops, and the program leaves as the
// player would, so the replay's playback can tell where.
[[noreturn]] void diverge(int step, const std::string& problem) {
    // Off comes first, so calls the leave handler makes back into the log neither record nor
    // compare.
    logState.mode = LogState::Mode::Off;
    logState.divergedAt = step;
    logState.problem = problem;
    if (inputState.leave) inputState.leave();
    exitToLauncher();
}

// Only looks: the callers move `next` once they have dealt with the item. An item of another step
// counts as none, so the game can't get an input early.
const LoggedInput* nextInput() {
    const auto& inputs = logState.log.inputs;
    if (logState.next >= inputs.size() || inputs[logState.next].step != logState.step) return nullptr;
    return &inputs[logState.next];
}

// A watcher's button but the volume keys, or a close of the window, ends the playback; the
// volume keys are the watcher's own. Nothing reaches the game, which plays its log alone.
void watchForTheEnd() {
    bool end = false;
    for (const SDL_Event& e : inputState.pending) {
        if (e.type == SDL_QUIT) end = true;
        if (e.type != SDL_JOYBUTTONDOWN && e.type != SDL_JOYBUTTONUP) continue;
        const int button = e.jbutton.button;
        const bool down = e.type == SDL_JOYBUTTONDOWN;
        // As in play: a press sets the step, the release of either key ends it.
        if (isVolumeKey(button)) logState.watcherVolume = !down ? 0 : button == Buttons::VolUp ? 1 : -1;
        else if (down) end = true;
    }
    inputState.pending.clear();
    inputState.pressQueued.fill(false);
    if (!end) return;
    logState.mode = LogState::Mode::Off;
    logState.watcherStopped = true;
    if (inputState.leave) inputState.leave();
    exitToLauncher();
}

// Kept outside logState, so the resets at the start of a recording or playback leave it set.
void (*watcherVolumeStep)(int direction) = nullptr;

}  // namespace

void startRecording() {
    logState = LogState{};
    logState.mode = LogState::Mode::Recording;
    // A tick landing this moment is after the start: the next reading logs it.
    logState.ticksLogged = tickerState.landings.load() / 2;
}

bool recording() { return logState.mode == LogState::Mode::Recording; }

const ConsoleLog& loggedSoFar() { return logState.log; }

ConsoleLog takeRecording() {
    ConsoleLog log = std::move(logState.log);
    log.steps = logState.step;
    logState = LogState{};
    return log;
}

void startPlayback(ConsoleLog log, bool watching) {
    logState = LogState{};
    logState.mode = LogState::Mode::Playing;
    logState.log = std::move(log);
    logState.watching = watching;
    // Input queued before the start must go: while watching, an old button press would end the
    // playback at its first poll.
    inputState.pending.clear();
    inputState.pressQueued.fill(false);
}

bool playingBack() { return logState.mode == LogState::Mode::Playing; }

void setWatcherVolume(void (*step)(int direction)) { watcherVolumeStep = step; }

void watcherFrame() {
    if (logState.mode != LogState::Mode::Playing || !logState.watching) return;
    // Fills `pending` for watchForTheEnd to read. The held volume direction stays in logState
    // between calls, so a key held down moves the volume again on each one.
    takeWindowEvents();
    watchForTheEnd();
    if (logState.watcherVolume != 0 && watcherVolumeStep) watcherVolumeStep(logState.watcherVolume);
}

bool stopPlayback() {
    // Wall-clock readings left unused don't count, only inputs.
    const bool whole = logState.next == logState.log.inputs.size();
    logState.mode = LogState::Mode::Off;
    return whole;
}

// This flag and the divergence outlast stopPlayback, which changes the mode alone; the next start
// clears them.
bool watcherStopped() { return logState.watcherStopped; }

int playbackDivergence() { return logState.divergedAt; }
std::string playbackProblem() { return logState.problem; }
int logStep() { return logState.step; }

void logStepEnds() {
    logState.readings = 0;
    if (logState.mode == LogState::Mode::Recording) {
        logState.step += 1;
        // Empty polls at the end of a step are dropped. In a playback, playbackPoll finds no item
        // there and returns 0 just the same.
        logState.emptyPolls = 0;
        return;
    }
    if (logState.mode != LogState::Mode::Playing) return;
    const auto& inputs = logState.log.inputs;
    // Whatever the log holds for this step must be taken by now. A Wait only partly used up also
    // counts as left, so polling less often than recorded shows here.
    if (logState.next < inputs.size() && inputs[logState.next].step <= logState.step) {
        const LoggedInput& left = inputs[logState.next];
        diverge(left.step, std::string("the game did not take ") + itemName(left.item));
    }
    logState.step += 1;
    logState.waitsTaken = 0;
    // A log with `steps` 10 was taken during step 10, so a playback may be in step 10 but not end
    // it: 11 > 10 diverges.
    if (logState.step > logState.log.steps) diverge(logState.log.steps, "the game went on past its recorded end");
}

void logTicksSeen(unsigned ticksLanded) {
    if (logState.mode != LogState::Mode::Recording) return;
    // With ticksLogged 4 and ticksLanded 6 at a step's second reading, two Tick items of value 1
    // are added. The count runs upward until equal, so ticksLanded must not be behind ticksLogged.
    for (; logState.ticksLogged != ticksLanded; ++logState.ticksLogged) append(LogItem::Tick, logState.readings);
    logState.readings += 1;
}

void deliverTicksSeen() {
    if (logState.mode != LogState::Mode::Playing) return;
    while (const LoggedInput* input = nextInput()) {
        if (input->item != LogItem::Tick || input->value != logState.readings) break;
        // Moved before the tick runs, so anything the tick calls sees the item after it.
        ++logState.next;
        // A tick may land as the clock stops: the playback delivers it all the same.
        if (TickFunction tick = tickerState.last) tick();
    }
    logState.readings += 1;
}

int playbackPoll(SDL_Event* event) {
    if (logState.watching) watchForTheEnd();
    const LoggedInput* input = nextInput();
    if (!input) return 0;
    switch (input->item) {
        case LogItem::Wait:
            // For a Wait of 2 the first poll leaves the item in place and the second moves past
            // it; both find nothing, and the third poll meets the item that follows.
            if (++logState.waitsTaken >= input->value) {
                ++logState.next;
                logState.waitsTaken = 0;
            }
            return 0;
        case LogItem::Press:
        case LogItem::Release:
        case LogItem::Quit: {
            SDL_Event e{};
            if (input->item == LogItem::Quit) {
                e.type = SDL_QUIT;
            } else {
                const bool down = input->item == LogItem::Press;
                e.type = down ? SDL_JOYBUTTONDOWN : SDL_JOYBUTTONUP;
                e.jbutton.type = e.type;
                e.jbutton.button = Uint8(input->value);
                e.jbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
            }
            // A null `event` only asks whether something is there, so the item stays for the next
            // poll.
            if (event) {
                *event = e;
                ++logState.next;
            }
            return 1;
        }
        case LogItem::Leave:
            ++logState.next;
            logState.mode = LogState::Mode::Off;
            if (inputState.leave) inputState.leave();
            exitToLauncher();
        // Not a poll's to take: deliverTicksSeen and logCheck move past these, and until then
        // polls find nothing.
        case LogItem::Tick:
        case LogItem::Check: return 0;
    }
    return 0;
}

void takeLoggedLeave() {
    if (logState.mode != LogState::Mode::Playing) return;
    const LoggedInput* input = nextInput();
    if (!input || input->item != LogItem::Leave) return;
    // Counted as taken before leaving, so stopPlayback can still find the log whole.
    ++logState.next;
    logState.mode = LogState::Mode::Off;
    if (inputState.leave) inputState.leave();
    exitToLauncher();
}

void logDelivered(const SDL_Event& event) {
    if (logState.mode != LogState::Mode::Recording) return;
    if (event.type == SDL_QUIT) append(LogItem::Quit, 0);
    else if (event.type == SDL_JOYBUTTONDOWN) append(LogItem::Press, event.jbutton.button);
    else if (event.type == SDL_JOYBUTTONUP) append(LogItem::Release, event.jbutton.button);
}

void logEmptyPoll() {
    if (logState.mode == LogState::Mode::Recording) ++logState.emptyPolls;
}

void logLeave() {
    if (logState.mode == LogState::Mode::Recording) append(LogItem::Leave, 0);
}

void logCheck(int value, uint32_t check) {
    if (logState.mode == LogState::Mode::Recording) {
        append(LogItem::Check, value, check);
        return;
    }
    if (logState.mode != LogState::Mode::Playing) return;
    const LoggedInput* input = nextInput();
    if (input && input->item == LogItem::Check && input->value == value && input->check == check) {
        ++logState.next;
        return;
    }
    char problem[96];
    std::snprintf(problem, sizeof problem, "shot %d came out otherwise than recorded", value);
    diverge(logState.step, problem);
}

// Clock readings are matched by order alone, not by step. Once the recorded ones run out, a
// playback gets `now`, and no divergence is reported.
long long loggedClock(long long now) {
    if (logState.mode == LogState::Mode::Recording) {
        logState.log.clock.push_back(now);
    } else if (logState.mode == LogState::Mode::Playing && logState.nextClock < logState.log.clock.size()) {
        return logState.log.clock[logState.nextClock++];
    }
    return now;
}

}  // namespace platform
