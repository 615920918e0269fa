#include "bare_machine.h"

#include "board/board.h"
#include "gfx/assets.h"
#include "gfx/starfield.h"
#include "modes/game_modes.h"
#include "platform/platform.h"
#include "save/save_file.h"

#include <SDL.h>

headless::Result runOnBareMachine(const headless::Script& script, const std::function<void()>& body) {
    return headless::run(script, [&] {
        // SDL goes however the body ends: a script that stops it unwinds through here, and
        // a video mode left open lets later code in the process change modes it cannot.
        struct Sdl {
            Sdl() {
                platform::initSystem();
                screen = platform::openScreen();
            }
            ~Sdl() {
                screen = nullptr;
                platform::closeScreen();
                SDL_Quit();
            }
        } sdl;
        mapPalette();
        platform::initFrameClock();
        body();
    });
}

void layBoard(const std::vector<std::string>& rows) {
    settings.quopSpeed = 4;
    installMode(FreePlay);
    playState.currentPlayer = 1;
    playState.shotReady = true;
    newGameReset();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const char c = rows.at(y).at(x);
            board[x][y].kind = c == '.' ? 0 : c - '0';
            board[x][y].explosionDone = c == '.';  // empty cells have nothing left to animate
            // Nor is anything part way through: an explosion cut short by an earlier test
            // would otherwise go on from its frame when this cell next explodes.
            board[x][y].explosionFrame = 0;
        }
    countBoard();
}

std::vector<std::string> boardRows() {
    std::vector<std::string> rows;
    for (int y = 0; y < 10; ++y) {
        std::string row;
        for (int x = 0; x < 10; ++x) row += board[x][y].kind == 0 ? '.' : char('0' + board[x][y].kind);
        rows.push_back(row);
    }
    return rows;
}
