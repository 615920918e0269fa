// The folder the game runs in: beside the executable in a build, the player's own folder
// made from the install otherwise.
#include "platform/game_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::FolderChoice;

// Who plays when the tests run as root: permissions mean nothing to root, and a read-only
// home is what a player meets.
constexpr uid_t PlayerId = 65534;
// The mask is taken away from existing permissions, so the read and search bits stay: a folder can
// still be entered and listed, but nothing can be made, renamed or removed in it.
constexpr fs::perms NoWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

// A missing file reads as an empty string, so a comparison with expected text fails the test
// instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// next step looks at it. Opening follows links: a write to a linked data file would land in the
// install.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Looks at the link itself, so a dangling link still counts and a missing path gives false. The
// stored target is compared as text, not resolved: another spelling of the same place does not
// match.
bool isLinkTo(const std::string& path, const std::string& target) {
    std::error_code e;
    return fs::is_symlink(fs::symlink_status(path, e)) && fs::read_symlink(path, e) == target;
}

// A machine of its own under a temporary folder: an install (bin/, share/quopz/data/ with
// two data files and the first save file) and a player's home folder.
struct Machine {
    std::string root, bin, installData, home;

    Machine() {
        // mkdtemp writes the folder's name over the X's, hence a writable array. The canonical
        // form matters because the tests compare paths as strings, and a link on the way to the
        // folder would make equal places differ.
        char pattern[] = "/tmp/quopz-folder-XXXXXX";
        root = fs::canonical(mkdtemp(pattern));
        chmod(root.c_str(), 0755);  // the unprivileged player must get through
        bin = root + "/prefix/bin";
        installData = root + "/prefix/share/quopz/data";
        home = root + "/home";
        fs::create_directories(bin);
        fs::create_directories(installData);
        fs::create_directories(home);
        writeFile(installData + "/1.png", "picture one");
        writeFile(installData + "/1.ttf", "font");
        // Despite its name this is the save file, the one file the tests expect to be copied and
        // not linked.
        writeFile(installData + "/2.png", "first save\n");
    }
    ~Machine() {
        std::error_code e;
        // Without root, nothing can be deleted from a folder that makeHomeReadOnly has closed, so
        // the owner's rights come back before remove_all. Links are passed over because setting
        // permissions follows them to their targets.
        for (const auto& entry : fs::recursive_directory_iterator(root, e))
            if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, e);
        fs::remove_all(root, e);
    }

    // The data path is relative to bin and leads to installData. Both variables come in as
    // arguments, so the settings of whoever runs the tests play no part.
    FolderChoice choice(const char* xdgDataHome = nullptr) const {
        return platform::chooseFolder(bin, "../share/quopz/data", xdgDataHome, home.c_str());
    }
    std::string data() const { return home + "/.local/share/quopz/data"; }
    std::string save() const { return data() + "/2.png"; }
    // A failed ASSERT_EQ leaves only this function: the failure is recorded, but the calling case
    // carries on.
    void start() const { ASSERT_EQ(platform::prepareFolder(choice()), ""); }

    // The home folder belongs to the unprivileged player and nobody may write in it.
    void makeHomeReadOnly() const {
        // Only root can give files away. For anyone else the files already belong to the user who
        // will run prepareFolder, and removing the write bits is enough.
        if (geteuid() == 0) {
            if (chown(home.c_str(), PlayerId, PlayerId) != 0) ADD_FAILURE() << "chown";
            // lchown changes the owner of a link, not of the install's file behind it.
            for (const auto& entry : fs::recursive_directory_iterator(home))
                if (lchown(entry.path().c_str(), PlayerId, PlayerId) != 0) ADD_FAILURE() << "lchown";
        }
        for (const auto& entry : fs::recursive_directory_iterator(home))
            if (!entry.is_symlink()) fs::permissions(entry.path(), NoWrite, fs::perm_options::remove);
        // The iterator visits what lies below home but not home itself, which therefore needs its
        // own call.
        fs::permissions(home, NoWrite, fs::perm_options::remove);
    }
};

// prepareFolder in a process of the unprivileged player. Nothing when this machine cannot
// drop root.
std::optional<std::string> prepareAsPlayer(const FolderChoice& choice) {
    if (geteuid() != 0) return platform::prepareFolder(choice);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return std::nullopt;
    // Giving up root cannot be undone within a process, so a child does it and the test itself
    // keeps its rights.
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        // The group goes first: once the user id has changed, the process may no longer change its
        // group.
        const bool dropped = setgid(PlayerId) == 0 && setuid(PlayerId) == 0;
        // The leading sign tells a successful start from a failed drop, as success is itself an
        // empty message. "+" alone becomes "", "+" with text becomes that text, and "-" becomes
        // nullopt.
        const std::string answer = dropped ? "+" + platform::prepareFolder(choice) : "-";
        const ssize_t written = write(pipeEnds[1], answer.data(), answer.size());
        // The child must stop here. If it returned, it would go on as a second copy of the test
        // run, destroying its copy of the Machine and the folder with it.
        _exit(written == ssize_t(answer.size()) ? 0 : 1);
    }
    // While the parent holds a write end open, read never reports the end of the data and the loop
    // below would wait forever.
    close(pipeEnds[1]);
    std::string answer;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) answer.append(buffer, size_t(n));
    close(pipeEnds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, so a child with a long message cannot block on a
    // full pipe. The exit status is not examined; the answer decides.
    waitpid(child, &status, 0);
    if (answer.empty() || answer[0] != '+') return std::nullopt;
    return answer.substr(1);
}

struct StartCase {
    const char* name;
    // Takes a changeable Machine because a case may alter the paths as well as the files.
    std::function<void(Machine&)> before;  // the machine as the start finds it
    bool asPlayer;                         // started by the unprivileged player
    const char* problem;                   // nullptr: the start succeeds; else part of the message
    std::function<void(const Machine&)> after;
};

const StartCase startCases[] = {
    {"the first start makes the folder, links the data and copies the first save",
     [](Machine&) {}, false, nullptr,
     [](const Machine& m) {
         EXPECT_EQ(readFile(m.save()), "first save\n");
         EXPECT_FALSE(fs::is_symlink(m.save())) << "the save file is the player's own, not the install's";
         EXPECT_TRUE(isLinkTo(m.data() + "/1.png", m.installData + "/1.png"));
         EXPECT_TRUE(isLinkTo(m.data() + "/1.ttf", m.installData + "/1.ttf"));
         struct stat st;
         ASSERT_EQ(stat((m.home + "/.local/share/quopz").c_str(), &st), 0);
         // The mask picks the group's and others' bits: 0700 leaves 0, while 0755 would leave 055.
         EXPECT_EQ(st.st_mode & 077, 0u) << "the player's folder is private";
     }},
    {"a second start keeps the player's save",
     [](Machine& m) {
         m.start();
         writeFile(m.save(), "my records\n");
     },
     false, nullptr, [](const Machine& m) { EXPECT_EQ(readFile(m.save()), "my records\n"); }},
    {"a reinstall with a new first save keeps the player's save",
     [](Machine& m) {
         m.start();
         writeFile(m.save(), "my records\n");
         // Had the save been a link, this write would show through it and replace the records.
         writeFile(m.installData + "/2.png", "new first save\n");
     },
     false, nullptr, [](const Machine& m) { EXPECT_EQ(readFile(m.save()), "my records\n"); }},
    {"an upgrade reaches the game: changed, added and dropped data files",
     [](Machine& m) {
         m.start();
         // Three different demands: the redrawn picture shows through the existing link, the added
         // one needs a new link, and the dropped one must lose its link.
         writeFile(m.installData + "/1.png", "picture one, redrawn");
         writeFile(m.installData + "/44.png", "a new picture");
         fs::remove(m.installData + "/1.ttf");
     },
     false, nullptr,
     [](const Machine& m) {
         EXPECT_EQ(readFile(m.data() + "/1.png"), "picture one, redrawn");
         EXPECT_EQ(readFile(m.data() + "/44.png"), "a new picture");
         // A plain exists follows the link and would report a dangling one as absent, so the link
         // itself is asked about.
         EXPECT_FALSE(fs::exists(fs::symlink_status(m.data() + "/1.ttf"))) << "a dangling link stays";
         EXPECT_EQ(readFile(m.save()), "first save\n");
     }},
    {"a link into an install elsewhere is pointed at this one",
     [](Machine& m) {
         m.start();
         fs::remove(m.data() + "/1.png");
         fs::create_symlink("/opt/old-quopz/share/quopz/data/1.png", m.data() + "/1.png");
     },
     false, nullptr, [](const Machine& m) { EXPECT_TRUE(isLinkTo(m.data() + "/1.png", m.installData + "/1.png")); }},
    {"a file where the player's folder should be",
     [](Machine& m) {
         fs::create_directories(m.home + "/.local/share");
         writeFile(m.home + "/.local/share/quopz", "someone else's file");
     },
     false, "a file is in the way",
     [](const Machine& m) { EXPECT_EQ(readFile(m.home + "/.local/share/quopz"), "someone else's file"); }},
    {"a folder where the save file should be",
     [](Machine& m) {
         m.start();
         fs::remove(m.save());
         fs::create_directory(m.save());
     },
     false, "is not a file it can read", [](const Machine& m) { EXPECT_TRUE(fs::is_directory(m.save())); }},
    {"no home folder",
     [](Machine& m) {
         fs::remove(m.home);
         // The later choice() call reads this member, so the start is given a home that was never
         // made, and must not make it.
         m.home += "-gone";
     },
     false, "does not exist", [](const Machine& m) { EXPECT_FALSE(fs::exists(m.home)); }},
    {"an install without its first save file",
     [](Machine& m) { fs::remove(m.installData + "/2.png"); }, false, "not installed completely",
     [](const Machine& m) { EXPECT_FALSE(fs::exists(m.home + "/.local")); }},
    {"a read-only home on the first start",
     [](Machine& m) { m.makeHomeReadOnly(); }, true, "cannot make its folder",
     [](const Machine& m) { EXPECT_FALSE(fs::exists(m.home + "/.local")); }},
    {"a read-only home with the player's folder in it",
     [](Machine& m) {
         m.start();
         writeFile(m.save(), "my records\n");
         // Gives the start a link it would have to add, so the check afterwards can tell that the
         // closed folder was left as it was.
         writeFile(m.installData + "/44.png", "a new picture");
         m.makeHomeReadOnly();
     },
     true, "cannot keep your records",
     [](const Machine& m) {
         EXPECT_EQ(readFile(m.save()), "my records\n");
         EXPECT_FALSE(fs::exists(fs::symlink_status(m.data() + "/44.png")));
     }},
};

TEST(GameFolder, PlayerFolderOnEachStart) {
    for (const StartCase& c : startCases) {
        SCOPED_TRACE(c.name);
        Machine m;
        // Must come before choice(), which reads the home path that a case may have changed.
        c.before(m);
        std::string problem;
        if (c.asPlayer) {
            const std::optional<std::string> asPlayer = prepareAsPlayer(m.choice());
            if (!asPlayer) {
                ADD_FAILURE() << "cannot start as an unprivileged player on this machine";
                continue;
            }
            problem = *asPlayer;
        } else {
            problem = platform::prepareFolder(m.choice());
        }
        if (c.problem) EXPECT_NE(problem.find(c.problem), std::string::npos) << "the message: " << problem;
        else EXPECT_EQ(problem, "");
        c.after(m);
    }
}

TEST(GameFolder, TwoPlayersKeepTheirOwnRecords) {
    Machine m;
    const std::string secondHome = m.root + "/home2";
    fs::create_directories(secondHome);
    const FolderChoice first = m.choice();
    const FolderChoice second = platform::chooseFolder(m.bin, "../share/quopz/data", nullptr, secondHome.c_str());
    ASSERT_EQ(platform::prepareFolder(first), "");
    // Written between the two starts, so that a second start reaching into the first player's
    // folder, or taking its save from there, would show.
    writeFile(m.save(), "first player's records\n");
    ASSERT_EQ(platform::prepareFolder(second), "");
    EXPECT_EQ(readFile(secondHome + "/.local/share/quopz/data/2.png"), "first save\n");
    EXPECT_EQ(readFile(m.save()), "first player's records\n");
}

struct ChoiceCase {
    const char* name;
    bool dataBesideExecutable;
    bool installed;
    const char* xdgDataHome;  // "ROOT" stands for the machine's folder
    bool withHome;
    FolderChoice::Kind kind;
    const char* folder;  // below the machine's folder, or part of the problem for Nowhere
};

const ChoiceCase choiceCases[] = {
    {"a build runs beside its data", true, true, nullptr, true, FolderChoice::BesideExecutable, "/prefix/bin"},
    {"an install runs in the home's share", false, true, nullptr, true, FolderChoice::PlayerFolder,
     "/home/.local/share/quopz"},
    {"XDG_DATA_HOME, when absolute, holds the folder", false, true, "ROOT/xdg/", true,
     FolderChoice::PlayerFolder, "/xdg/quopz"},
    {"a relative XDG_DATA_HOME is ignored", false, true, "xdg", true, FolderChoice::PlayerFolder,
     "/home/.local/share/quopz"},
    {"no home and no XDG_DATA_HOME", false, true, nullptr, false, FolderChoice::Nowhere, "HOME"},
    {"no data anywhere", false, false, nullptr, true, FolderChoice::Nowhere, "cannot find its data"},
};

TEST(GameFolder, ChoosesWhereToRun) {
    for (const ChoiceCase& c : choiceCases) {
        SCOPED_TRACE(c.name);
        Machine m;
        // An empty folder is enough here: these cases check the choice, not the files. In the
        // first case an install is present too, and the folder beside the executable must win.
        if (c.dataBesideExecutable) fs::create_directory(m.bin + "/data");
        if (!c.installed) fs::remove_all(m.root + "/prefix/share");
        std::string xdg = c.xdgDataHome ? c.xdgDataHome : "";
        // The table cannot know the temporary name. "ROOT/xdg/" loses its first four characters
        // and becomes root + "/xdg/"; the expected "/xdg/quopz" then also shows that the trailing
        // slash is not doubled.
        if (xdg.rfind("ROOT", 0) == 0) xdg = m.root + xdg.substr(4);
        const FolderChoice choice = platform::chooseFolder(m.bin, "../share/quopz/data",
                                                           c.xdgDataHome ? xdg.c_str() : nullptr,
                                                           c.withHome ? m.home.c_str() : nullptr);
        EXPECT_EQ(choice.kind, c.kind);
        if (c.kind == FolderChoice::Nowhere) {
            EXPECT_NE(choice.problem.find(c.folder), std::string::npos) << choice.problem;
            // A choice of Nowhere must be refused with a message, never taken as a successful
            // start.
            EXPECT_NE(platform::prepareFolder(choice), "");
        } else {
            EXPECT_EQ(choice.folder, m.root + c.folder);
            EXPECT_EQ(platform::describeSaveFile(choice), m.root + c.folder + "/data/2.png");
        }
        if (c.kind == FolderChoice::PlayerFolder) {
            // Compared as text, so the "../" of the relative path must have been resolved: bin +
            // "/../share/quopz/data" would not match.
            EXPECT_EQ(choice.installData, m.installData);
        }
    }
}

}  // namespace
