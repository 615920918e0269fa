#pragma once
// Blocking prompts: wait for a button, a Yes/No question, an OK message. The boxes are
// drawn once over whatever is on the screen and stay there until the caller's next frame.

// The number of the first button pressed other than the volume keys (which change the
// volume while waiting).
int waitButton();
// 1 for yes (A, B, stick click), 0 for no (START, X, Y, or a quit event).
int askYesNo(const char* message);
// Shows the message until any button but the volume keys is pressed; returns 1.
int showOkBox(const char* message);
