#pragma once
// The Starfield: coloured points flying out of a vanishing point behind every screen.
//
// Owner: this module. The stars persist across screens; start-up and the game set-ups
// repopulate them, the board reset and the menus switch the view.
#include <array>
#include <cstdint>

struct Star {
    int32_t X = 0, Y = 0;  // position in spread space
    int32_t z = 100;       // depth; smaller is nearer
    int32_t speed = 1;     // depth lost per frame: 1 or 2
    int32_t kind = 1;      // Palette entry 1..6 of its colour
};

// Where the field sits on the screen.
struct StarView {
    int centreX, centreY;
    int boundX, boundY;  // visible while 0 < x < boundX and 0 < y < boundY
    int spreadX, spreadY;
};

constexpr StarView MenuStarView{160, 120, 320, 240, 16000, 12000};
constexpr StarView GameStarView{120, 120, 240, 240, 12000, 12000};  // left of the side panel

constexpr int MaxStars = 320 * 240 / 5;

struct Starfield {
    std::array<Star, MaxStars> stars;
    int count = 0;
    StarView view = MenuStarView;
};

extern Starfield starfield;

void setStarView(const StarView& view);
// Raises the star count by n up to the view's cap (a negative n lowers it) and makes each
// new star.
void addStars(int n);
void spawnStar(Star& star);
// Moves every star one frame nearer and draws it on the screen.
void stepStarfield();
