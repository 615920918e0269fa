#include "save/save_file.h"

#include "save/save_calls.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

Settings settings;
Records records;

const char* const SaveFilePath = "data/2.png";

namespace {

const SaveFileCalls SystemCalls = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::read,
    ::write,
    ::fchmod,
    ::fsync,
    ::close,
    ::rename,
    ::unlink,
};

}  // namespace

SaveFileCalls saveFileCalls = SystemCalls;

void restoreSaveFileCalls() { saveFileCalls = SystemCalls; }

namespace {

// 38 short lines fit many times over; the rest of a longer file is never read.
constexpr std::size_t MaxSaveBytes = 65536;
// Symbolic links followed from data/2.png to the file a save replaces: as many as the
// kernel follows in one path; more is a loop.
constexpr int MaxLinks = 40;

}  // namespace

std::array<int*, SaveFieldCount> fieldsInFileOrder() {
    std::array<int*, SaveFieldCount> f{};
    int n = 0;
    const auto record = [](int i) { return &(records.*recordTable[i].field); };
    // The order the file has always had: the settings come after the first record.
    for (int* p : {record(0), &settings.quopSpeed, &settings.quopSet, &settings.volume, &settings.spareVolume})
        f[n++] = p;
    for (int i = 1; i < RecordCount; ++i) f[n++] = record(i);
    f[n++] = &records.reservedValue;
    for (auto& row : records.challengeState)
        for (int& level : row) f[n++] = &level;
    return f;
}

int saveFieldIndex(const int* field) {
    const auto layout = fieldsInFileOrder();
    int index = 0;
    while (index < SaveFieldCount - 1 && layout[index] != field) ++index;
    return index;
}

namespace {

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 16;
}

// One integer as "%i" reads it: white space, an optional sign, then 0x and hexadecimal
// digits, 0 and octal digits, or decimal digits. A number beyond int's range is the nearest
// int. Returns false, moving nothing, at text that is not a number.
bool readInteger(const char*& cursor, const char* end, int& value) {
    const char* p = cursor;
    while (p != end && isSpace(*p)) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    int base = 10;
    if (p != end && *p == '0') {
        base = 8;
        // "0x" without a hexadecimal digit after it is the number 0 followed by an x.
        if (end - p > 2 && (p[1] == 'x' || p[1] == 'X') && digitValue(p[2]) < 16) {
            base = 16;
            p += 2;
        }
    }
    const char* digits = p;
    constexpr long long Beyond = 1LL << 31;  // one more than INT_MAX; INT_MIN's magnitude
    long long magnitude = 0;
    for (; p != end && digitValue(*p) < base; ++p)
        magnitude = std::min(magnitude * base + digitValue(*p), Beyond);
    if (p == digits) return false;
    value = negative ? int(-magnitude) : int(std::min(magnitude, Beyond - 1));
    cursor = p;
    return true;
}

// Cut at the limit, but never in the middle of a number: that would read a wrong value.
void cutAtLimit(std::string& text) {
    if (text.size() <= MaxSaveBytes) return;
    text.resize(MaxSaveBytes + 1);
    while (!text.empty() && !isSpace(text.back())) text.pop_back();
}

std::string saveText() {
    std::string text;
    char line[16];
    for (const int* field : fieldsInFileOrder()) {
        std::snprintf(line, sizeof line, "%i\n", *field);
        text += line;
    }
    return text;
}

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = saveFileCalls.write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

// The file a save replaces: `file` itself, or the end of its chain of symbolic links, so a
// save the player keeps elsewhere through a link stays there and the link stays a link.
bool findTarget(const char* file, std::string& path) {
    path = file;
    for (int links = 0; links <= MaxLinks; ++links) {
        struct stat st;
        // A missing file is created, as the first save of a deleted one always was.
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        char to[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), to, sizeof to);
        if (n <= 0 || std::size_t(n) == sizeof to) return false;
        const std::string link(to, std::size_t(n));
        const std::size_t slash = path.rfind('/');
        if (link[0] == '/' || slash == std::string::npos)
            path = link;
        else
            path = path.substr(0, slash + 1) + link;
    }
    return false;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Makes the rename itself survive a power cut.
void syncFolder(const std::string& folder) {
    const int fd = saveFileCalls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    saveFileCalls.fsync(fd);
    saveFileCalls.close(fd);
}

// Every save has a temporary file of its own beside the save, "<save>.<pid>.<serial>.new",
// so two copies of the game saving at once never write into, remove or rename each other's.
// The serial starts at a random value: a process with the same pid in another container
// sharing the folder still picks other names.
unsigned nextSerial() {
    static unsigned serial = std::random_device{}();
    return serial++;
}

// Creates the save's own temporary file, afresh: never through a link or into an existing
// file. A name already taken (a stale file, or something planted there) is passed over.
int createTemporary(const std::string& target, std::string& temporary) {
    const std::string prefix = target + "." + std::to_string(getpid()) + ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = prefix + std::to_string(nextSerial()) + ".new";
        const int fd = saveFileCalls.open(temporary.c_str(),
                                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

pid_t temporaryFileOwner(const std::string& entry, const std::string& name) {
    const std::string suffix = ".new";
    if (entry.size() <= name.size() + 1 + suffix.size() || entry.compare(0, name.size() + 1, name + ".") != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    const std::string middle = entry.substr(name.size() + 1, entry.size() - name.size() - 1 - suffix.size());
    const std::size_t dot = middle.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == middle.size() || dot > 9 ||
        middle.find_first_not_of("0123456789", 0) != dot ||
        middle.find_first_not_of("0123456789", dot + 1) != std::string::npos)
        return 0;
    return pid_t(std::stol(middle.substr(0, dot)));
}

bool temporaryFileAbandoned(const std::string& entry, const std::string& name) {
    const pid_t owner = temporaryFileOwner(entry, name);
    if (owner <= 0) return false;
    return owner == getpid() || (kill(owner, 0) != 0 && errno == ESRCH);
}

namespace {

// The temporary files of saves that will never finish: their process is gone (killed in the
// middle of a save), or it is this one, which saves one file at a time. Another running
// copy's file is left alone. Only names are removed (a link, never what it leads to); what
// cannot be removed, a folder say, stays and stops nothing.
void removeStaleTemporaries(const std::string& folder, const std::string& name) {
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (const dirent* e = readdir(d))
        if (temporaryFileAbandoned(e->d_name, name)) stale.push_back(e->d_name);
    closedir(d);
    for (const std::string& entry : stale) saveFileCalls.unlink((folder + "/" + entry).c_str());
}

}  // namespace

int readSaveText(const char* text, std::size_t size) {
    const char* cursor = text;
    int fieldsRead = 0;
    for (int* field : fieldsInFileOrder()) {
        if (!readInteger(cursor, text + size, *field)) break;
        ++fieldsRead;
    }

    if (settings.quopSpeed != 2 && settings.quopSpeed != 4 && settings.quopSpeed != 8)
        settings.quopSpeed = 2;
    return fieldsRead;
}

std::string readRegularFile(const char* path, std::size_t limit, std::string& text) {
    text.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = saveFileCalls.open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) return std::string("cannot open it: ") + std::strerror(errno);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        saveFileCalls.close(fd);
        return "not a regular file";
    }
    text.reserve(std::min<std::size_t>(std::size_t(st.st_size), limit) + 1);
    char buffer[4096];
    bool failed = false;
    // One byte past the limit tells whether the file goes on.
    while (text.size() <= limit) {
        const ssize_t n = saveFileCalls.read(fd, buffer, std::min(sizeof buffer, limit + 1 - text.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = n < 0;
            break;
        }
        text.append(buffer, std::size_t(n));
    }
    saveFileCalls.close(fd);
    return failed ? "cannot read it" : "";
}

bool readSaveFile() {
    std::string text;
    if (!readRegularFile(SaveFilePath, MaxSaveBytes, text).empty()) return false;
    cutAtLimit(text);
    readSaveText(text.data(), text.size());
    return true;
}

namespace {
int holds = 0;  // the SaveFileHolds alive
void (*afterStored)() = nullptr;
}  // namespace

SaveFileHold::SaveFileHold() { ++holds; }
SaveFileHold::~SaveFileHold() { --holds; }
bool saveFileHeld() { return holds > 0; }

void afterNextSave(void (*then)()) { afterStored = then; }

bool writeSaveFile() {
    if (saveFileHeld()) return false;
    if (!replaceFileWhole(SaveFilePath, saveText())) return false;
    if (void (*then)() = afterStored) {
        afterStored = nullptr;
        then();
    }
    return true;
}

namespace {

// The file a replacement of `file` writes (`target`, with `old` its state when it exists),
// or why it cannot be replaced.
std::string replaceableTarget(const char* file, std::string& target, struct stat& old, bool& replacing) {
    if (!findTarget(file, target)) return "its symbolic links lead nowhere";
    replacing = stat(target.c_str(), &old) == 0;
    if (!replacing) return errno == ENOENT ? "" : std::strerror(errno);
    if (S_ISDIR(old.st_mode)) return "it is a folder";
    if (!S_ISREG(old.st_mode)) return "not a regular file";
    // A read-only file is the player's to keep: root could replace it, but must not.
    if ((old.st_mode & 0222) == 0 || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return "the file is read-only";
    return "";
}

}  // namespace

std::string whyNotReplaceable(const char* file) {
    std::string target;
    struct stat old;
    bool replacing;
    if (std::string problem = replaceableTarget(file, target, old, replacing); !problem.empty()) return problem;
    // The folder must take a new file: the replacement is made there first.
    std::string temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) return errno == ENOENT ? "its folder does not exist" : std::strerror(errno);
    saveFileCalls.close(fd);
    saveFileCalls.unlink(temporary.c_str());
    return "";
}

bool replaceFileWhole(const char* file, const std::string& text) {
    std::string target;
    struct stat old;
    bool replacing;
    if (!replaceableTarget(file, target, old, replacing).empty()) return false;

    const std::string folder = folderOf(target);
    const std::string name = target.substr(target.rfind('/') + 1);
    removeStaleTemporaries(folder, name);
    std::string temporary;
    const int fd = createTemporary(target, temporary);
    if (fd < 0) return false;
    bool ok = !replacing || saveFileCalls.fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && writeAll(fd, text) && saveFileCalls.fsync(fd) == 0;
    ok = saveFileCalls.close(fd) == 0 && ok;
    if (!ok || saveFileCalls.rename(temporary.c_str(), target.c_str()) != 0) {
        saveFileCalls.unlink(temporary.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}
