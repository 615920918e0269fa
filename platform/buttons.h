#pragma once
// The console's buttons, numbered as joystick 0 delivers them in SDL_JOYBUTTONDOWN and
// SDL_JOYBUTTONUP events. The game knows no other input besides SDL_QUIT.
namespace Buttons {
enum : int {
    Up = 0,
    UpLeft = 1,
    Left = 2,
    DownLeft = 3,
    Down = 4,
    DownRight = 5,
    Right = 6,
    UpRight = 7,
    Start = 8,
    Select = 9,
    L = 10,
    R = 11,
    A = 12,
    B = 13,
    X = 14,
    Y = 15,
    VolUp = 16,
    VolDown = 17,
    Click = 18,
    Count = 19
};
}
