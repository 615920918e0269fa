// The page links its own rand() and srand() (platform/console_rand.cpp) in place of its C
// library's, so that a seed draws the console's numbers there too: the boards, quops and
// stars of a game, and the games of the replays. The desktop's C library draws the
// console's numbers; here they are held to each other.
#include <gtest/gtest.h>

#include <cstdlib>

extern "C" int consoleRand(void);
extern "C" void consoleSrand(unsigned int seed);

TEST(ConsoleRand, DrawsTheCLibrarysNumbersFromEverySeed) {
    // The harness's fixed instant, 0 (which the library takes as 1), and the seeds whose
    // arithmetic wraps: the largest, and those that are negative as the library's int.
    const unsigned int seeds[] = {1700000000u, 0u, 1u, 2u, 12345u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    for (unsigned int seed : seeds) {
        std::srand(seed);
        consoleSrand(seed);
        for (int i = 0; i < 20000; ++i) {
            const int expected = std::rand();
            ASSERT_EQ(consoleRand(), expected) << "seed " << seed << ", number " << i;
        }
    }
}
