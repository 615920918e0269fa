// Every data file broken every way a copy can break: each start ends on the failure screen
// or plays on without the file, never crashes, never writes the save file, and leaves the
// program after a button or a quit.
#include "test_support.h"

#include "platform/buttons.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using headless::Ending;

enum class Breakage { Missing, Unreadable, Empty, CutInHalf, Garbage, Folder };

const char* nameOf(Breakage b) {
    switch (b) {
        case Breakage::Missing: return "Missing";
        case Breakage::Unreadable: return "Unreadable";
        case Breakage::Empty: return "Empty";
        case Breakage::CutInHalf: return "CutInHalf";
        case Breakage::Garbage: return "Garbage";
        case Breakage::Folder: return "Folder";
    }
    return "";
}
void PrintTo(Breakage b, std::ostream* os) { *os << nameOf(b); }

enum class Outcome { FailureScreen, PlaysOn };

struct DataFile {
    std::string name;
    int quopSet;  // the set a run uses: the file's own, or 1 for files of both sets
    Outcome whenBroken;
};

// The whole catalogue: font, both picture sets, explosion frames, intro picture, music,
// sound. (The save file has rows of its own: what start-up makes of it depends on how.)
std::vector<DataFile> catalogue() {
    struct Group {
        int first, last;
        const char* extension;
        int quopSet;
        Outcome whenBroken;
    };
    const Group groups[] = {
        {1, 1, "ttf", 1, Outcome::FailureScreen},    // the font, all four faces
        {1, 1, "png", 1, Outcome::FailureScreen},    // the Logo, also on the splash
        {3, 13, "png", 1, Outcome::FailureScreen},   // markers, panel, quops, curtain
        {26, 27, "png", 1, Outcome::FailureScreen},  // title halves
        {30, 43, "png", 2, Outcome::FailureScreen},  // the second set, Logo included
        {14, 25, "png", 1, Outcome::FailureScreen},  // explosion frames
        {29, 29, "png", 1, Outcome::PlaysOn},        // the intro's own picture
        {1, 6, "ogg", 1, Outcome::PlaysOn},          // music: silence instead
        {1, 1, "wav", 1, Outcome::PlaysOn},          // the shot sound: silence instead
    };
    std::vector<DataFile> files;
    for (const Group& g : groups)
        for (int n = g.first; n <= g.last; ++n)
            files.push_back({std::to_string(n) + "." + g.extension, g.quopSet, g.whenBroken});
    return files;
}

// What start-up shows for each way the save file breaks: without it there is nothing to
// play with; whatever can be opened is read as far as it goes.
Outcome saveFileOutcome(Breakage b) {
    return b == Breakage::Missing || b == Breakage::Unreadable || b == Breakage::Folder ? Outcome::FailureScreen
                                                                                        : Outcome::PlaysOn;
}

std::string saveFileWithSet(int quopSet) {
    std::string text = "0\n4\n" + std::to_string(quopSet) + "\n80\n80\n";
    for (int i = 5; i < 38; ++i) text += "0\n";
    return text;
}

std::string builtBytes(const std::string& name) {
    std::ifstream in(std::string(QUOPZ_DATA_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Puts the broken copy in place of data/<name> (a link to the built file, or the save
// file's copy).
void breakFile(const std::string& name, Breakage how) {
    const std::string path = "data/" + name;
    const std::string bytes = name == "2.png" ? saveFileWithSet(1) : builtBytes(name);
    ASSERT_FALSE(bytes.empty()) << name;
    std::remove(path.c_str());
    switch (how) {
        case Breakage::Missing: break;
        case Breakage::Unreadable:
            writeBytes(path, bytes);
            ASSERT_EQ(chmod(path.c_str(), 0), 0);
            break;
        case Breakage::Empty: writeBytes(path, ""); break;
        case Breakage::CutInHalf: writeBytes(path, bytes.substr(0, bytes.size() / 2)); break;
        case Breakage::Garbage: {
            std::mt19937 random(1234);
            std::string noise(bytes.size(), '\0');
            for (char& c : noise) c = char(random());
            writeBytes(path, noise);
            break;
        }
        case Breakage::Folder: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); break;
    }
}

// Root reads a file of mode 000 all the same. For the length of a run this thread (the
// one the game loads its files on) gives up the two capabilities that let it, so that
// mode 000 means to it what it means to a player.
class WithoutRootReadOverride {
public:
    WithoutRootReadOverride() {
        if (syscall(SYS_capget, &header, saved) != 0) return;
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) lowered[cap / 32].effective &= ~(1u << (cap % 32));
        lowered_ = syscall(SYS_capset, &header, lowered) == 0;
    }
    ~WithoutRootReadOverride() {
        if (lowered_) syscall(SYS_capset, &header, saved);
    }
    WithoutRootReadOverride(const WithoutRootReadOverride&) = delete;
    WithoutRootReadOverride& operator=(const WithoutRootReadOverride&) = delete;

private:
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved[2]{};
    bool lowered_ = false;
};

bool canOpen(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd >= 0) close(fd);
    return fd >= 0;
}

// What the save file is on disk; a write replaces it (new inode) or changes its time.
struct FileMark {
    bool exists = false;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileMark& o) const {
        return exists == o.exists && inode == o.inode && mode == o.mode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};
FileMark markOf(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return {};
    return {true, st.st_ino, st.st_mode, st.st_size, st.st_mtim};
}

// How a run that plays on is ended: past the intro, a quit on the main menu.
void endPlayingRun(headless::Script& script) {
    skipIntro(script);
    script.quit(firstMenuStep() + 10);
    script.stopAfter(firstMenuStep() + 300);
}
bool playedAndLeft(const headless::Result& r) {
    return r.ending == Ending::LeftProgram && r.framesPresented > firstMenuStep() &&
           r.steps <= firstMenuStep() + 12;
}

// The failure screen waits for a button: volume buttons do not end it, B does.
constexpr int FailureButtonStep = 15;
void endFailureRun(headless::Script& script) {
    script.tap(5, Buttons::VolUp);
    script.tap(FailureButtonStep, Buttons::B);
    script.stopAfter(200);
}
bool failedAndLeftOnTheButton(const headless::Result& r) {
    return r.ending == Ending::LeftProgram && r.framesPresented <= 2 && r.steps >= FailureButtonStep &&
           r.steps <= FailureButtonStep + 2;
}

// One start with `name` broken `how`; the expectations are checked here.
void startWithBroken(const std::string& name, int quopSet, Breakage how, Outcome expected) {
    SCOPED_TRACE(name + " " + nameOf(how));
    forgetAssets();
    GameFolder folder;
    if (name != "2.png") folder.writeSaveFile(saveFileWithSet(quopSet));
    breakFile(name, how);
    const std::string savePath = folder.path() + "/data/2.png";
    const FileMark saveBefore = markOf(savePath);

    headless::Script script;
    if (expected == Outcome::PlaysOn) endPlayingRun(script);
    else endFailureRun(script);
    headless::Result r;
    {
        WithoutRootReadOverride asAPlayer;
        if (how == Breakage::Unreadable) {
            ASSERT_FALSE(canOpen("data/" + name)) << "mode 000 is readable here";
        }
        r = runGame(script);
    }
    forgetAssets();

    if (expected == Outcome::PlaysOn) {
        EXPECT_TRUE(playedAndLeft(r)) << "frames " << r.framesPresented << ", steps " << r.steps;
    } else {
        EXPECT_TRUE(failedAndLeftOnTheButton(r)) << "frames " << r.framesPresented << ", steps " << r.steps;
    }
    EXPECT_TRUE(markOf(savePath) == saveBefore) << "the save file was written";
}

class BrokenDataFile : public ::testing::TestWithParam<Breakage> {};

TEST_P(BrokenDataFile, EndsOnTheFailureScreenOrPlaysOnAndLeaves) {
    const Breakage how = GetParam();
    if (how == Breakage::Unreadable) {
        // Decided once, on a file of our own: where even the test's lowered rights read a
        // file of mode 000 the unreadable case cannot be made, and is reported as skipped.
        const std::string probe = "/tmp/quopz-mode-000-" + std::to_string(getpid());
        writeBytes(probe, "x");
        chmod(probe.c_str(), 0);
        bool readable;
        {
            WithoutRootReadOverride asAPlayer;
            readable = canOpen(probe);
        }
        std::remove(probe.c_str());
        if (readable) GTEST_SKIP() << "this process reads files of mode 000 even without its root rights";
    }
    for (const DataFile& file : catalogue()) startWithBroken(file.name, file.quopSet, how, file.whenBroken);
    startWithBroken("2.png", 1, how, saveFileOutcome(how));
}

INSTANTIATE_TEST_SUITE_P(Each, BrokenDataFile,
                         ::testing::Values(Breakage::Missing, Breakage::Unreadable, Breakage::Empty,
                                           Breakage::CutInHalf, Breakage::Garbage, Breakage::Folder),
                         [](const ::testing::TestParamInfo<Breakage>& info) { return nameOf(info.param); });

}  // namespace
