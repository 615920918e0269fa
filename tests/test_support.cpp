#include "test_support.h"

#include "app/assets.h"
#include "app/startup.h"
#include "gfx/draw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::vector<std::string> dataFiles() {
    std::vector<std::string> names;
    if (DIR* d = opendir(QUOPZ_DATA_DIR)) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

GameFolder::GameFolder(const std::vector<std::string>& without) {
    char buffer[4096];
    previous = getcwd(buffer, sizeof buffer) ? buffer : ".";
    char pattern[] = "/tmp/quopz-test-XXXXXX";
    folder = mkdtemp(pattern);
    const std::string data = folder + "/data";
    mkdir(data.c_str(), 0755);
    for (const std::string& name : dataFiles()) {
        bool skip = false;
        for (const std::string& w : without) skip = skip || w == name;
        if (skip) continue;
        const std::string from = std::string(QUOPZ_DATA_DIR) + "/" + name, to = data + "/" + name;
        if (name == "2.png") {
            std::ifstream in(from, std::ios::binary);
            std::ofstream out(to, std::ios::binary);
            out << in.rdbuf();
        } else {
            EXPECT_EQ(symlink(from.c_str(), to.c_str()), 0) << to;
        }
    }
    EXPECT_EQ(chdir(folder.c_str()), 0);
}

GameFolder::~GameFolder() {
    if (chdir(previous.c_str()) != 0) std::abort();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void GameFolder::writeSaveFile(const std::string& text) const {
    std::ofstream(folder + "/data/2.png", std::ios::binary | std::ios::trunc) << text;
}

std::string GameFolder::readSaveFile() const {
    std::ifstream in(folder + "/data/2.png", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

headless::Result runGame(headless::Script& script) { return headless::run(script, runProgram); }

// The splash is one step; the curtain opens on the board in eleven more.
int firstPlayStep() { return 12; }

// Each run starts as a fresh process would and leaves nothing loaded for the next test: a
// failure screen draws whatever Logo it finds, and text draws whenever a font is open.
void forgetAssets() {
    auto drop = [](SDL_Surface*& s) {
        if (s) SDL_FreeSurface(s);
        s = nullptr;
    };
    drop(pictures.logo);
    drop(pictures.panel);
    for (auto* group : {&pictures.menuMarkers, &pictures.curtainHalves, &pictures.titleHalves})
        for (SDL_Surface*& s : *group) drop(s);
    for (SDL_Surface*& s : pictures.quops) drop(s);
    for (SDL_Surface*& s : pictures.explosionFrames) drop(s);
    clearTextCache();
    for (TTF_Font** face : {&fontSet.small, &fontSet.title, &fontSet.large, &fontSet.body}) {
        if (*face) TTF_CloseFont(*face);
        *face = nullptr;
    }
}

