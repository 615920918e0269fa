#pragma once
// One system call of the save file's writer failing with a chosen error, for the tests of
// everything written through it: the save file and the replays.
#include "save/save_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The calls of saveFileCalls.
enum class Call { Open, Read, Write, Fchmod, Fsync, Close, Rename, Unlink };

// The failing call, swapped in through the save's table of calls and put back when the
// object goes.
class InjectedFault {
public:
    // The `occurrence`th call (1-based) of `call` fails with `error`. With `shortWrites`,
    // every write takes at most a few bytes, as a nearly full disk may.
    InjectedFault(Call call, int occurrence, int error, bool shortWrites = false) {
        failing = call;
        failAt = occurrence;
        failError = error;
        writeLimit = shortWrites ? 7 : SIZE_MAX;
        seen = 0;
        fired = false;
        saveFileCalls.open = [](const char* p, int f, mode_t m) { return failHere(Call::Open) ? -1 : ::open(p, f, m); };
        saveFileCalls.read = [](int fd, void* b, size_t n) -> ssize_t { return failHere(Call::Read) ? -1 : ::read(fd, b, n); };
        saveFileCalls.write = [](int fd, const void* b, size_t n) -> ssize_t {
            return failHere(Call::Write) ? -1 : ::write(fd, b, std::min(n, writeLimit));
        };
        saveFileCalls.fchmod = [](int fd, mode_t m) { return failHere(Call::Fchmod) ? -1 : ::fchmod(fd, m); };
        saveFileCalls.fsync = [](int fd) { return failHere(Call::Fsync) ? -1 : ::fsync(fd); };
        // close releases the descriptor even when it reports an error, as Linux does.
        saveFileCalls.close = [](int fd) {
            const int r = ::close(fd);
            return failHere(Call::Close) ? -1 : r;
        };
        saveFileCalls.rename = [](const char* a, const char* b) { return failHere(Call::Rename) ? -1 : ::rename(a, b); };
        saveFileCalls.unlink = [](const char* p) { return failHere(Call::Unlink) ? -1 : ::unlink(p); };
    }
    ~InjectedFault() { restoreSaveFileCalls(); }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    // Whether the failing call was reached: a row whose call never happens shows nothing.
    static bool happened() { return fired; }

private:
    static bool failHere(Call call) {
        if (call != failing || ++seen != failAt) return false;
        fired = true;
        errno = failError;
        return true;
    }
    static inline Call failing;
    static inline int failAt;
    static inline int failError;
    static inline size_t writeLimit;
    static inline int seen;  // calls of the failing kind so far
    static inline bool fired;
};
