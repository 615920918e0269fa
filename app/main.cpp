#include "app/startup.h"

int main() {
    runProgram();
    return 0;
}
