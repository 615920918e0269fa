// Kills saving processes at random moments and checks the save file after every kill; or
// races two saving processes with a reader watching.
//   save_writer [kills]          1000 unless given; works in the current folder (data/2.png)
//   save_writer --race [saves]   two writers, 1000 saves each unless given
// Each kill: a child process saves again and again through the game's own writer, and is
// killed with SIGKILL after a random wait of up to three saves' time, so the kill falls
// anywhere in a save or between two. Every save is a generation k whose 38 fields all
// follow from k, so a file that mixes two saves or stops short shows. After the kill the
// file must read back through the game's reader as one whole generation, byte for byte
// what its save wrote, and no older than the last one seen. Prints the figures; exits 1
// when a file was torn or a save failed.
#include "save/save_file.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int FieldCount = SaveFieldCount;
using Fields = std::array<int, FieldCount>;
using Clock = std::chrono::steady_clock;

// Generation k: the first field is k, the quop speed cycles through its three steps, and
// every other field is a different function of k.
Fields generation(int k) {
    Fields v{};
    v[0] = k;
    v[1] = 2 << (k % 3);
    for (int i = 2; i < FieldCount; ++i) v[i] = (k % 100000) * 7 + i * 11;
    return v;
}

std::string textOf(const Fields& v) {
    std::string text;
    for (int x : v) text += std::to_string(x) + "\n";
    return text;
}

std::string fileText() {
    std::string text;
    if (std::FILE* f = std::fopen(SaveFilePath, "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

bool save(int k) {
    const Fields v = generation(k);
    const auto layout = fieldsInFileOrder();
    for (int i = 0; i < FieldCount; ++i) *layout[i] = v[i];
    return writeSaveFile();
}

// The generation in the file, or -1 when the file is not one whole generation.
int wholeGeneration() {
    settings = Settings{};
    records = Records{};
    if (!readSaveFile()) return -1;
    Fields read{};
    const auto layout = fieldsInFileOrder();
    for (int i = 0; i < FieldCount; ++i) read[i] = *layout[i];
    const int k = read[0];
    if (k < 1 || read != generation(k) || fileText() != textOf(read)) return -1;
    return k;
}

// Whether a temporary file of a save (a name ending in ".new") is in the save's folder.
bool temporaryLeft() {
    bool found = false;
    if (DIR* d = opendir("data")) {
        while (const dirent* e = readdir(d)) {
            const std::size_t n = std::strlen(e->d_name);
            found = found || (n > 4 && std::strcmp(e->d_name + n - 4, ".new") == 0);
        }
        closedir(d);
    }
    return found;
}

// Writer w's i-th save is generation (w + 1) * RaceWriterSpan + i.
constexpr int RaceWriterSpan = 10000000;

// Two processes save `saves` times each through the game's writer, as fast as they can,
// while this one reads the file again and again. Every read must be one whole generation,
// byte for byte, and no older for its writer than one already read; every save must land
// (report success); at the end the file is one writer's last save and no temporary file
// is left.
int race(long saves) {
    if (!save(1)) {
        std::fprintf(stderr, "save_writer: cannot save in %s\n", SaveFilePath);
        return 1;
    }
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        if (writers[w] < 0) {
            std::perror("save_writer: fork");
            return 1;
        }
        if (writers[w] == 0) {
            long failed = 0;
            for (long i = 1; i <= saves; ++i) failed += !save(int((w + 1) * RaceWriterSpan + i));
            if (failed) std::fprintf(stderr, "save_writer: writer %d: %ld of %ld saves failed\n", w, failed, saves);
            _exit(failed ? 2 : 0);
        }
    }
    long reads = 0, empty = 0, torn = 0, older = 0;
    int seen[2] = {0, 0};
    int running = 2;
    bool writersOk = true;
    while (running > 0) {
        const std::string text = fileText();
        ++reads;
        const int k = std::atoi(text.c_str());
        const int w = k / RaceWriterSpan - 1;
        if (text.empty()) {
            ++empty;
        } else if (k < 1 || text != textOf(generation(k))) {
            if (torn++ == 0) std::fprintf(stderr, "save_writer: a torn file:\n%s", text.substr(0, 600).c_str());
        } else if (w >= 0 && w < 2) {
            if (k < seen[w]) ++older;
            seen[w] = std::max(seen[w], k);
        }
        for (pid_t& writer : writers) {
            int status = 0;
            if (writer > 0 && waitpid(writer, &status, WNOHANG) == writer) {
                writersOk = writersOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
                writer = 0;
                --running;
            }
        }
    }
    const int last = wholeGeneration();
    const bool landedLast = last == RaceWriterSpan + saves || last == 2 * RaceWriterSpan + saves;
    const bool left = temporaryLeft();
    std::printf("two writers racing: %ld saves each, every save landed: %s; %ld reads while they "
                "saved: %ld empty, %ld torn, %ld older than one read before; the file at the end is "
                "%s, temporary files left: %s\n",
                saves, writersOk ? "yes" : "no", reads, empty, torn, older,
                landedLast ? "a writer's last save" : "NOT a writer's last save", left ? "yes" : "none");
    return writersOk && empty == 0 && torn == 0 && older == 0 && landedLast && !left ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--race") == 0) return race(argc >= 3 ? std::atol(argv[2]) : 1000);
    const long kills = argc >= 2 ? std::atol(argv[1]) : 1000;

    // A first generation, and how long a save takes here.
    constexpr int Timed = 20;
    const Clock::time_point start = Clock::now();
    for (int k = 1; k <= Timed; ++k)
        if (!save(k)) {
            std::fprintf(stderr, "save_writer: cannot save in %s\n", SaveFilePath);
            return 1;
        }
    const auto saveTime = (Clock::now() - start) / Timed;

    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<long> wait(0, std::chrono::duration_cast<std::chrono::microseconds>(saveTime).count() * 3);
    long checked = 0, torn = 0, failedSaves = 0, leftovers = 0;
    int last = Timed;
    for (long i = 1; i <= kills; ++i) {
        const pid_t child = fork();
        if (child < 0) {
            std::perror("save_writer: fork");
            return 1;
        }
        if (child == 0) {
            for (int k = last + 1;; k = k % 1000000000 + 1)
                if (!save(k)) _exit(2);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(wait(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFSIGNALED(status)) ++failedSaves;
        leftovers += temporaryLeft();

        ++checked;
        const int k = wholeGeneration();
        if (k < last) {
            ++torn;
            std::fprintf(stderr, "save_writer: after kill %ld the file is torn or older than generation %d:\n%s",
                         i, last, fileText().substr(0, 600).c_str());
        } else {
            last = k;
        }
    }

    // The next save clears whatever temporary file the last kill left.
    if (!save(last + 1)) ++failedSaves;
    ++checked;
    if (wholeGeneration() != last + 1 || temporaryLeft()) ++torn;

    const double ms = std::chrono::duration<double, std::milli>(saveTime).count();
    std::printf("kill -9 during saves: %ld kills, %ld files checked, torn files found: %ld; "
                "%d saves completed between the kills, %ld kills left a temporary file (removed "
                "by the next save), failed saves: %ld, a save takes %.1f ms\n",
                kills, checked, torn, last - Timed, leftovers, failedSaves, ms);
    return torn == 0 && failedSaves == 0 ? 0 : 1;
}
