// The folder the game runs in: beside the executable, or the player's own folder made from
// the install.
#include "platform/game_folder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The installed first save file, which the player's copy starts from.
constexpr const char* SaveFileName = "2.png";

// stat follows links, so a link to a folder counts as a folder; isFile treats links the same way.
bool isFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Stops at one character: "/" stays, while "/home/me//" becomes "/home/me".
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The result goes into the text of links, and a relative text would be resolved from the link's
// own folder. When realpath fails, the path is kept as given.
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// Reads errno, so it has to run before another library call can change it.
std::string reason() { return std::strerror(errno); }

// mkdir -p below `existing`, which is not made. Private folders, as the XDG rules ask.
std::string makeFolders(const std::string& path, const std::string& existing) {
    // With `existing` "/home/me", 8 characters long, the search starts at 9 and the first folder
    // looked at is "/home/me/.local". With nothing existing it starts past the leading slash and
    // works down from the root.
    size_t from = existing.empty() ? 1 : existing.size() + 1;
    while (from <= path.size()) {
        size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(0, slash);
        from = slash + 1;
        if (part.empty()) continue;
        struct stat st;
        if (stat(part.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            return "Quopz needs a folder at " + part + ", but a file is in the way. Move it away and start again.";
        }
        if (errno != ENOENT) return "Quopz cannot reach " + part + ": " + reason() + ".";
        // EEXIST passes, since another process may have made the folder after the stat.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "Quopz cannot make its folder " + part + ": " + reason() + ".";
    }
    return "";
}

// A folder that can't be opened gives an empty list, and then nothing is linked.
std::vector<std::string> installedFiles(const std::string& installData) {
    std::vector<std::string> names;
    if (DIR* d = opendir(installData.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // The save file must be the player's own copy: through a link, the game's writes would
            // go to the installed one.
            if (name[0] == '.' || name == SaveFileName) continue;
            if (isFile(installData + "/" + name)) names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

std::string linkTarget(const std::string& link) {
    char buffer[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
    // readlink adds no terminating zero, so the returned length sets the end of the text.
    return n < 0 ? std::string() : std::string(buffer, size_t(n));
}

// Every installed file appears in `data` as a link to it. A link that points elsewhere (an
// install under another prefix) is replaced in one step; a real file of that name is the
// player's own and stays.
std::string linkInstalledFiles(const std::string& installData, const std::string& data) {
    for (const std::string& name : installedFiles(installData)) {
        const std::string target = installData + "/" + name, entry = data + "/" + name;
        struct stat st;
        // lstat looks at the entry itself, so a link whose target is gone still counts as present
        // and is pointed anew below.
        if (lstat(entry.c_str(), &st) != 0) {
            if (symlink(target.c_str(), entry.c_str()) != 0)
                return "Quopz cannot link " + entry + ": " + reason() + ".";
            continue;
        }
        if (!S_ISLNK(st.st_mode) || linkTarget(entry) == target) continue;
        // symlink can't replace an existing name, so the new link is made beside the old one and
        // renamed over it. One left by an interrupted start is removed first.
        const std::string fresh = entry + ".link";
        unlink(fresh.c_str());
        if (symlink(target.c_str(), fresh.c_str()) != 0 || rename(fresh.c_str(), entry.c_str()) != 0)
            return "Quopz cannot link " + entry + ": " + reason() + ".";
    }
    return "";
}

// Links left dangling by an upgrade that dropped their file go; the save file is never one
// of them.
void removeDanglingLinks(const std::string& data) {
    DIR* d = opendir(data.c_str());
    if (!d) return;
    // Collected first and removed after closedir, so the folder doesn't change while it is being
    // read.
    std::vector<std::string> dangling;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name[0] == '.' || name == SaveFileName) continue;
        const std::string entry = data + "/" + name;
        struct stat st;
        if (lstat(entry.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && stat(entry.c_str(), &st) != 0)
            dangling.push_back(entry);
    }
    closedir(d);
    for (const std::string& entry : dangling) unlink(entry.c_str());
}

// The first save file, copied once. O_EXCL: whatever is there already is never written.
std::string copyFirstSave(const std::string& firstSave, const std::string& save) {
    struct stat st;
    // A dangling link counts as something there; the stat that follows then fails and the player
    // gets the message.
    if (lstat(save.c_str(), &st) == 0) {
        if (stat(save.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return "Quopz keeps your records in " + save +
                   ", but what is there is not a file it can read. Move it away and start again.";
        return "";
    }
    // Read before the save file is created, so a first save that can't be opened leaves nothing
    // behind.
    std::string text;
    if (std::FILE* in = std::fopen(firstSave.c_str(), "rb")) {
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
        std::fclose(in);
    } else {
        return "Quopz cannot read its first save file " + firstSave + ": " + reason() + ".";
    }
    const int fd = open(save.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return "Quopz cannot make your save file " + save + ": " + reason() + ".";
    bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    // Taken before close and unlink, either of which may change errno.
    const std::string problem = ok ? "" : reason();
    // close stands before `ok`, so the descriptor is closed after a failed write too.
    ok = close(fd) == 0 && ok;
    if (!ok) {
        // Only the copy just begun goes: it was ours, and half a save file is worse than none.
        unlink(save.c_str());
        return "Quopz cannot write your save file " + save + ": " + problem + ".";
    }
    return "";
}

}  // namespace

// A data folder beside the executable wins over both environment variables. `kind` starts as
// Nowhere, so the branches that find no folder only fill in `problem`.
FolderChoice chooseFolder(const std::string& executableFolder, const std::string& installDataFromExecutable,
                          const char* xdgDataHome, const char* home) {
    FolderChoice choice;
    if (isFolder(executableFolder + "/data")) {
        choice.kind = FolderChoice::BesideExecutable;
        choice.folder = executableFolder;
        return choice;
    }
    const std::string installed = executableFolder + "/" + installDataFromExecutable;
    if (!isFolder(installed)) {
        choice.problem = "Quopz cannot find its data files: there is no " + executableFolder + "/data and no " +
                         installed + ". Build it, or install it again.";
        return choice;
    }
    choice.installData = canonical(installed);
    // An unset, empty or relative value falls through to HOME. Here `home` stays empty, so
    // prepareFolder skips its home check and makeFolders may create missing folders from the root
    // down.
    if (xdgDataHome && xdgDataHome[0] == '/') {
        choice.kind = FolderChoice::PlayerFolder;
        choice.folder = withoutTrailingSlashes(xdgDataHome) + "/quopz";
    } else if (home && home[0] == '/') {
        choice.kind = FolderChoice::PlayerFolder;
        choice.home = withoutTrailingSlashes(home);
        // A home of "/" is dropped to avoid "//.local"; "/home/me/" gives
        // "/home/me/.local/share/quopz".
        choice.folder = (choice.home == "/" ? "" : choice.home) + "/.local/share/quopz";
    } else {
        choice.problem = "Quopz has nowhere to keep your records: no home folder is set (HOME). "
                         "Set HOME or XDG_DATA_HOME and start again.";
    }
    return choice;
}

std::string prepareFolder(const FolderChoice& choice) {
    if (choice.kind == FolderChoice::BesideExecutable) return "";
    if (choice.kind == FolderChoice::Nowhere) return choice.problem;

    const std::string firstSave = choice.installData + "/" + SaveFileName;
    // Checked before any folder is made, so an incomplete install leaves no trace in the player's
    // home.
    if (!isFile(firstSave))
        return "Quopz is not installed completely: " + firstSave + " is missing. Install it again.";
    if (!choice.home.empty() && !isFolder(choice.home))
        return "Quopz has nowhere to keep your records: your home folder " + choice.home + " does not exist.";
    const std::string data = choice.folder + "/data";
    std::string problem = makeFolders(data, choice.home);
    if (!problem.empty()) return problem;
    if (access(data.c_str(), W_OK) != 0)
        return "Quopz cannot keep your records in " + data + ": " + reason() + ".";

    // Links to a moved install are renewed first, so the ones still dangling afterwards have no
    // installed file. The save comes last, made only when the links are in place.
    problem = linkInstalledFiles(choice.installData, data);
    if (!problem.empty()) return problem;
    removeDanglingLinks(data);
    return copyFirstSave(firstSave, data + "/" + SaveFileName);
}

// Only builds the text; the file need not exist yet.
std::string describeSaveFile(const FolderChoice& choice) {
    if (choice.kind == FolderChoice::Nowhere) return "none. " + choice.problem;
    return choice.folder + "/data/" + SaveFileName;
}

}  // namespace platform
