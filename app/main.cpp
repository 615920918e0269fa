#include "app/startup.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    platform::startFromCommandLine(argc, argv);
    runProgram();
    return 0;
}
