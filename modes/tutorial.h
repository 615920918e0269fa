#pragma once
// The tutorial: four topics (the controls, the gameplay, the game modes, a closing word),
// each a series of two-line messages in a band across a live board, where the shooter moves
// and fires as in a game. A or B shows the next message, START skips to the next topic, and
// the last message leads back to the main menu.
//
// Owner: this module for the topic counter and the message on show; they live from the
// "Tutorial" entry to the return to the menus. The board and the shooter are PlayState's.
#include "gfx/screen_input.h"

#include <array>

struct TutorialMessage {
    const char* first;
    const char* second;  // may be empty
};

// The topic in progress, 0..3; 0 whenever the tutorial is not running.
extern int tutorialTopic;

// The message on show, and its place in its topic (1 for the first; 0 before the first).
const TutorialMessage& tutorialMessage();
int tutorialMessageNumber();

// The "Tutorial" entry: runs every topic from the first and returns on its last frame
// (Ended).
ScreenEnd runTutorial();

// One frame without presenting it: draw the board, its panel and the message band, handle
// the buttons, change the volume, move the shooter.
void tutorialFrame();
