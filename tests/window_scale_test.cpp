// The size of the desktop window and where the picture goes on the whole screen: whole
// factors only, so every pixel of the game is a square block of the same size.
#include "platform/scaler.h"

#include <gtest/gtest.h>

namespace {

struct WindowCase {
    const char* what;
    int desktopWidth, desktopHeight, requested, scale;
};

TEST(WindowScale, WholeFactorsUpToWhatTheDisplayHolds) {
    const WindowCase cases[] = {
        {"unasked on a full-HD desktop: room left for the frame", 1920, 1080, 0, 4},
        {"unasked on 1280 x 1024", 1280, 1024, 0, 3},
        {"unasked on a 1280 x 720 handheld", 1280, 720, 0, 2},
        {"unasked on a 640 x 480 handheld: the whole display", 640, 480, 0, 2},
        {"unasked on a display of the console's size", 320, 240, 0, 1},
        {"--scale 2 on a 640 x 480 handheld: 640 x 480", 640, 480, 2, 2},
        {"--scale 3 on 640 x 480: what the display holds", 640, 480, 3, 2},
        {"--scale 2 on 1280 x 720", 1280, 720, 2, 2},
        {"--scale 4 on 1280 x 720: three times is all 720 rows hold", 1280, 720, 4, 3},
        {"--scale 1 on a big desktop", 1920, 1080, 1, 1},
        {"--scale 1000 on a big desktop", 1920, 1080, 1000, 4},
        {"--scale 2 on a display smaller than the console's", 300, 200, 2, 1},
    };
    for (const WindowCase& c : cases)
        EXPECT_EQ(platform::windowScale(c.desktopWidth, c.desktopHeight, c.requested), c.scale) << c.what;
}

struct FullscreenCase {
    int width, height;
    int scale, left, top;
};

TEST(WindowScale, TheWholeScreenCentresTheLargestWholeFactor) {
    const FullscreenCase cases[] = {
        {640, 480, 2, 0, 0},      // a handheld's VGA screen, filled
        {1280, 720, 3, 160, 0},   // 960 x 720 between two black bands of 160
        {1920, 1080, 4, 320, 60},
        {1280, 1024, 4, 0, 32},
        {800, 600, 2, 80, 60},
        {320, 240, 1, 0, 0},
    };
    for (const FullscreenCase& c : cases) {
        const platform::Placement at = platform::fullscreenPlacement(c.width, c.height);
        EXPECT_EQ(at.scale, c.scale) << c.width << " x " << c.height;
        EXPECT_EQ(at.left, c.left) << c.width << " x " << c.height;
        EXPECT_EQ(at.top, c.top) << c.width << " x " << c.height;
    }
}

}  // namespace
