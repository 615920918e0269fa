#pragma once
// Which folder the game runs in on a desktop. The game opens everything as data/... relative
// to its working folder, as on the console, so before it starts platform/ changes to a folder
// that holds a data/:
//  - the executable's own folder when it has a data/ beside it (a build tree, or the
//    console's layout): used as it is, the save file included;
//  - otherwise, for a game started from an install, the player's own folder
//    ($XDG_DATA_HOME/quopz, by default ~/.local/share/quopz). Its data/ holds links to the
//    installed read-only files, refreshed on every start so that an upgrade reaches them,
//    and the player's own save file, copied once from the installed first save file and
//    never written here again. Each user has their own records.
//
// Called by startFromCommandLine only; the tests call both operations on folders of their own.
#include <string>

namespace platform {

struct FolderChoice {
    enum Kind { BesideExecutable, PlayerFolder, Nowhere } kind = Nowhere;
    std::string folder;       // where the game runs; its data/ is inside
    std::string installData;  // PlayerFolder: the installed data folder the links point to
    std::string home;         // PlayerFolder under $HOME: must exist already (it is never made)
    std::string problem;      // Nowhere: why there is no folder, for the player
};

// Decides from the executable's folder, the installed data's path relative to it, and the
// environment's XDG_DATA_HOME and HOME (either may be null). A relative XDG_DATA_HOME is
// ignored, as the XDG base directory rules say. Changes nothing on disk.
FolderChoice chooseFolder(const std::string& executableFolder, const std::string& installDataFromExecutable,
                          const char* xdgDataHome, const char* home);

// Makes the chosen folder ready to play in. Returns "" when it is, else a message for the
// player. A failure changes no save file: the folder's data/ must be writable before any
// link or file in it is touched, and an existing save file is never opened for writing.
std::string prepareFolder(const FolderChoice& choice);

// The save file's path in a chosen folder, or why there is none, for --help.
std::string describeSaveFile(const FolderChoice& choice);

}  // namespace platform
