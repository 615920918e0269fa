/*
 * Stars move nearer as their z shrinks, and dividing X and Y by z spreads them away from the
 * view's centre. One that reaches z 0 or leaves the view starts again at z 100, so stepping leaves
 * the count unchanged.
 */
#include "gfx/starfield.h"

#include "gfx/assets.h"
#include "gfx/draw.h"

#include <algorithm>
#include <cstdlib>

Starfield starfield;

void setStarView(const StarView& view) { starfield.view = view; }

void spawnStar(Star& star) {
    const StarView& v = starfield.view;
    star.speed = std::rand() % 2 + 1;
    // At z 100 a menu spread of 16000 reaches 160 pixels either side of the centre.
    star.X = std::rand() % (2 * v.spreadX) - v.spreadX;
    star.Y = std::rand() % (2 * v.spreadY) - v.spreadY;
    star.z = 100;
    star.kind = std::rand() % 6 + 1;
}

void addStars(int n) {
    // Menus: 320 * 240 / 5 = 15360, exactly the array's size.
    const int cap = starfield.view.boundX * starfield.view.boundY / 5;
    const int oldCount = starfield.count;
    const int newCount = std::max(0, std::min(oldCount + n, cap));
    starfield.count = newCount;
    for (int i = oldCount; i < newCount; ++i) spawnStar(starfield.stars[i]);
}

void stepStarfield() {
    const StarView& v = starfield.view;
    for (int i = 0; i < starfield.count; ++i) {
        Star& s = starfield.stars[i];
        s.z -= s.speed;
        // Must precede the divisions: z 2 at speed 2 gives 0.
        if (s.z <= 0) spawnStar(s);
        const int x = s.X / s.z + v.centreX;
        if (x <= 0 || x >= v.boundX) {
            spawnStar(s);
            continue;
        }
        const int y = s.Y / s.z + v.centreY;
        if (y <= 0 || y >= v.boundY) {
            spawnStar(s);
            continue;
        }
        const Uint32 colour = palette[s.kind].dark;
        putPixel(screen, x, y, colour);
        if (s.z <= 82) {
            putPixel(screen, x, y - 1, colour);
            putPixel(screen, x - 1, y, colour);
        }
        if (s.z <= 49) {
            putPixel(screen, x + 1, y, colour);
            putPixel(screen, x, y + 1, colour);
        }
    }
}
