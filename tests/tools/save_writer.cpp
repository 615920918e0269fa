// Kills saving processes at random moments and checks the save file after every kill.
//   save_writer [kills]   1000 unless given; works in the current folder (data/2.png)
// Each kill: a child process saves again and again through the game's own writer, and is
// killed with SIGKILL after a random wait of up to three saves' time, so the kill falls
// anywhere in a save or between two. Every save is a generation k whose 38 fields all
// follow from k, so a file that mixes two saves or stops short shows. After the kill the
// file must read back through the game's reader as one whole generation, byte for byte
// what its save wrote, and no older than the last one seen. Prints the figures; exits 1
// when a file was torn or a save failed.
#include "menus/menu_model.h"
#include "save/save_file.h"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    optionEntry(QuopSpeedEntry).value = k % 3 + 1;  // the save stores the entry's step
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

bool exists(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const long kills = argc >= 2 ? std::atol(argv[1]) : 1000;
    const std::string temporary = std::string(SaveFilePath) + ".new";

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
        leftovers += exists(temporary.c_str());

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
    if (wholeGeneration() != last + 1 || exists(temporary.c_str())) ++torn;

    const double ms = std::chrono::duration<double, std::milli>(saveTime).count();
    std::printf("kill -9 during saves: %ld kills, %ld files checked, torn files found: %ld; "
                "%d saves completed between the kills, %ld kills left a temporary file (removed "
                "by the next save), failed saves: %ld, a save takes %.1f ms\n",
                kills, checked, torn, last - Timed, leftovers, failedSaves, ms);
    return torn == 0 && failedSaves == 0 ? 0 : 1;
}
