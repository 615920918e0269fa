#include "modes/tutorial.h"

#include "board/board.h"
#include "board/board_view.h"
#include "gfx/assets.h"
#include "gfx/draw.h"
#include "gfx/screen_input.h"
#include "gfx/starfield.h"
#include "menus/curtain.h"
#include "modes/game_modes.h"
#include "modes/play_loop.h"
#include "modes/game_recorder.h"
#include "platform/platform.h"


#include <cstdlib>
#include <vector>

int tutorialTopic = 0;

namespace {

// The button symbols of the font: ";" "<" A and B, ">" "*" X and Y, "[" "~" up and down,
// "{" "`" left and right.
const std::vector<TutorialMessage> controlsTopic = {
    {"Welcome to the QUopz tutorial! First,", "you'll learn the controls.  Press ; <"},
    {"In the game, [ ~ { `  will move the quop.  ", "; < > *  will fire.  Press ; <"},
    {"In the tutorial,  ; <  will go to the next", "message.  Using > * [ ~ { ` , you can control"},
    {"the game, to try out what you", "learn. RL will skip to another song.  "},
    {"Once you think you understand a topic,", "you can press START to skip to the next one."},
    {"In the menu, [ ~  will move the cursor,", "{ ` will change options,"},
    {"> * START will go to the previous menu,", "and ; <  will select an option in the menu."},
};

const std::vector<TutorialMessage> gameplayTopic = {
    {"Next, is gameplay.", "WHen you fire a quop,"},
    {"the quop Pushes into a row.  If there", "are no empty spaces in the row,"},
    {"the quop on the other side will shoot off.", "If 3 or more quops of the same type"},
    {"touch each other, they explode.", "The more quopz in a set when it explodes,"},
    {"the more points you get.", "If you explode multiple sets,"},
    {"THe amount of points you get", "is multiplied by the number of sets."},
    {"Its possible to get more", "than 700 points in one shot!"},
    {"If you shoot, and nothing explodes,", "you'll start to lose points."},
    {"THe more times you miss,", "the more points you lose.  "},
};

// Its first message is shown twice in a row.
const std::vector<TutorialMessage> gameModesTopic = {
    {"Now, the game modes:", "First: CHallenge mode."},
    {"Now, the game modes:", "First: CHallenge mode."},
    {"In challenge mode, you complete ", "challenges to unlock new ones."},
    {"When you start a challenge,", "the objective of the challenge will appear."},
    {"Like all other game modes,", "you can press SELECT to view"},
    {"The current objective at any time.", "Next, Relative Timer Mode."},
    {"In relative timer mode, or Rel. Timer,", "YOu start with 20 seconds. "},
    {"Whenever you score points, some time is added", "to the clock.  If you run out of time, you lose!"},
    {"In Fixed timer mode,", "you have 1 minute"},
    {"to get as many points as possible.", ""},
    {"In No-Miss mode, as soon as you shoot a", "quop, and nothing explodes, you lose.  "},
};

const std::vector<TutorialMessage> closingTopic = {
    {"Thats it,", "Have fun!"},
};

struct Topic {
    const std::vector<TutorialMessage>* messages;
    bool freshBoard;       // the closing word keeps the board the last topic left
    bool pressesCarryOver; // A or B pressed during the opening wipe answers the first message
};

// tutorialTopicTable: the topics in order.
const std::array<Topic, 4> tutorialTopicTable = {{
    {&controlsTopic, true, false},
    {&gameplayTopic, true, true},
    {&gameModesTopic, true, true},
    {&closingTopic, false, true},
}};

TutorialMessage shown{"", ""};
int shownNumber = 0;
bool advance = false;    // A, B or a quit event: the next message
bool skipTopic = false;  // START: the next topic at once

const ScreenKeys tutorialKeys = {
    &heldDirections,
    true,
    2,
    buttonTable({
        {Buttons::Start, [] { skipTopic = true; }},
        {Buttons::A, [] { advance = true; }},
        {Buttons::B, [] { advance = true; }},
        {Buttons::X, shoot},
        {Buttons::Y, shoot},
        {Buttons::Click, shoot},
    }),
    nullptr,
    [] { advance = true; },
    // The next topic starts at once; it takes what is still queued.
    [] { return skipTopic; },
};

void drawBand() {
    // The band keeps clear of the shooter: at the top while it is on the bottom edge.
    const int top = playState.shooterSide == Bottom ? 0 : 200;
    blendRect(screen, 0, top, 320, top + 40, palette[0].dark, 150);
    outlineRect(screen, 1, top + 1, 319, top + 39, 255, 255, 255, 255);
    drawBodyText(screen, shown.first, 3, top + 2, 255, 255, 255);
    drawBodyText(screen, shown.second, 3, top + 20, 255, 255, 255);
}

// Shows one message until A, B or a quit event (or START, which ends the topic).
void showMessage(const TutorialMessage& message, int number, bool clearAdvance) {
    if (clearAdvance) advance = false;
    shown = message;
    shownNumber = number;
    do {
        tutorialFrame();
        if (skipTopic) return;
        finishFrame();
    } while (!advance);
}

// One topic, from its opening wipe to its last message or to START.
void runTopic(const Topic& topic) {
    const std::vector<TutorialMessage>& messages = *topic.messages;
    shownNumber = 0;  // the last topic's message goes with the wipe
    closeCurtain();
    if (topic.freshBoard) {
        newGameReset();
        playState.currentQuop.kind = std::rand() % 6 + 1;
        playState.nextQuop.kind = std::rand() % 6 + 1;
    }
    if (topic.pressesCarryOver) advance = false;
    shown = messages.front();
    shownNumber = 1;
    tutorialFrame();
    if (skipTopic) return;
    openCurtain();
    for (size_t i = 0; i < messages.size(); ++i) {
        showMessage(messages[i], int(i) + 1, i > 0 || !topic.pressesCarryOver);
        if (skipTopic) return;
    }
}

}  // namespace

const TutorialMessage& tutorialMessage() { return shown; }
int tutorialMessageNumber() { return shownNumber; }

void tutorialFrame() {
    fillScreen(palette[0].dark);
    stepStarfield();
    if (playState.panel) playState.panel();
    drawBoard();
    drawCurrentQuop();
    drawBand();
    if (drainScreenEvents(tutorialKeys)) return;
    stepVolume(200);
    if (repeatDue()) moveShooter();
}

ScreenEnd runTutorial() {
    beginGameReplay(ReplayGame::Tutorial);
    platform::noteScreen(platform::Screen::Tutorial);
    // Its shots are those of the mode the last game left (or a replay's start put in play).
    installMode(playState.mode);
    // Practice for as long as the tutorial runs, however it is left; and a tutorial left in
    // the middle (a run of the harness stopped there) leaves no topic or message behind for
    // the next one, which would otherwise seem to be on show before it starts.
    struct Running {
        Running() { playState.recordKeeping = RecordKeeping::Practice; }
        ~Running() {
            playState.recordKeeping = RecordKeeping::Kept;
            skipTopic = false;
            tutorialTopic = 0;
            shownNumber = 0;
        }
    } running;
    for (tutorialTopic = 0; tutorialTopic < int(tutorialTopicTable.size()); ++tutorialTopic) {
        skipTopic = false;
        runTopic(tutorialTopicTable[tutorialTopic]);
    }
    skipTopic = false;
    tutorialTopic = 0;
    shownNumber = 0;
    // The replay goes on through the menus' wipe, and ends once they show.
    return ScreenEnd::Ended;
}
