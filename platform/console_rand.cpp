// The console's rand() and srand(), for a machine whose C library draws other numbers.
//
// The game seeds rand() with the wall clock and draws its boards, quops and stars from it;
// a replay holds the seed and expects the numbers the console's C library draws from it.
// The console's library, like the desktop's, is the GNU C library: its rand() is the
// additive feedback generator of random(3) with 31 words of state, the words seeded with
// 16807 times the previous one modulo 2^31 - 1 and the first 310 numbers thrown away. The
// page's C library (musl, in emscripten) draws its own numbers from a seed; linked into the
// page, these take the place of its rand() and srand(), so that a seed plays the same game
// on every machine.
#include <cstdint>

namespace {

struct ConsoleRandom {
    std::int32_t words[31];
    int front = 3;  // the word that takes the sum
    int rear = 0;   // the word added to it
};

ConsoleRandom state;

std::int32_t nextWord(ConsoleRandom& r) {
    std::uint32_t& sum = reinterpret_cast<std::uint32_t&>(r.words[r.front]);
    sum += std::uint32_t(r.words[r.rear]);
    const std::int32_t result = std::int32_t(sum >> 1);
    r.front = (r.front + 1) % 31;
    r.rear = (r.rear + 1) % 31;
    return result;
}

void seed(ConsoleRandom& r, unsigned int value) {
    std::int32_t word = value == 0 ? 1 : std::int32_t(value);
    r.words[0] = word;
    for (int i = 1; i < 31; ++i) {
        // 16807 * word modulo 2^31 - 1 without overflow (Schrage's method), as the library
        // computes it, negative seeds included.
        const std::int32_t hi = word / 127773, lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        r.words[i] = word;
    }
    r.front = 3;
    r.rear = 0;
    for (int i = 0; i < 310; ++i) nextWord(r);
}

// Seeded as the library is before any srand(): srand(1).
struct SeededAtStart {
    SeededAtStart() { seed(state, 1); }
} seededAtStart;

}  // namespace

extern "C" {

int rand(void) { return nextWord(state); }
void srand(unsigned int value) { seed(state, value); }

}  // extern "C"
