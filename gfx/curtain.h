#pragma once
// The Curtain: two halves that slide in to cover the screen and apart to reveal the next.

// Slides the curtain shut over the current screen (9 frames), leaves the closed curtain in
// the drawing buffer, and makes `menuIndex` the current menu.
void closeCurtain(int menuIndex);
// Slides the curtain open (11 frames) over the screen the caller has drawn but not shown;
// selects the first menu entry.
void openCurtain();
