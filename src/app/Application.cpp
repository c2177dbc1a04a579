// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Application.h"

#include <cstdio>

int RunQuintaro(int, char **) {
    std::fputs("The main window is not built yet.\n", stderr);
    return 1;
}
