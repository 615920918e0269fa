#pragma once
// The Curtain: two halves that slide in to cover the screen and apart to reveal the next.
// Every change of screen is a close, the next screen drawn without being shown, and an
// open.

// Slides the curtain shut over the current screen (9 frames) and leaves the closed curtain
// in the drawing buffer.
void closeCurtain();
// Slides the curtain open (11 frames) over the screen the caller has drawn but not shown.
// A new screen starts the menus' selection over: the first entry is selected again.
void openCurtain();
