#pragma once
// What the tests share: a working folder of their own with the built data in it, and a
// few readers of the program's state.
#include "platform/headless.h"

#include <string>
#include <vector>

// A fresh folder with data/ holding links to every built data file and a copy of the save
// file (the program writes it). The process works in it until the object goes.
class GameFolder {
public:
    // `without` names data files (e.g. "2.png", "1.ogg") that are left out.
    explicit GameFolder(const std::vector<std::string>& without = {});
    ~GameFolder();
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    std::string path() const { return folder; }
    // Replaces data/2.png with the given text.
    void writeSaveFile(const std::string& text) const;
    std::string readSaveFile() const;

private:
    std::string folder;
    std::string previous;
};

// Frees every picture and font the program loaded, as a fresh process would start: a
// failure screen draws whatever Logo it finds, and text draws whenever a font is open.
void forgetAssets();

// The program as the executable runs it.
headless::Result runGame(headless::Script& script);

// Steps of the start-up before the first game frame: the splash's 3 s wait is virtual, so
// the first frames are the curtain opening on the board.
int firstPlayStep();
