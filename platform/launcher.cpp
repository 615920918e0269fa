// The way out: the console's launcher replaces the process.
#include "platform/desktop.h"
#include "platform/platform_state.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

void exitToLauncher() {
    // A verifying or watching run ends back in runToItsEnd, which reports the verdict.
    if (leaveEndsRun) throw RunOver{};
    // Where the launcher is missing (any desktop) both calls fail and we simply end.
    if (chdir("/usr/gp2x") == 0)
        execl("/usr/gp2x/gp2xmenu", "/usr/gp2x/gp2xmenu", static_cast<char*>(nullptr));
    std::exit(0);
}

}  // namespace platform
