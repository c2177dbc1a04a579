// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Application.h"

int main(int argc, char **argv) {
    return RunQuintaro(argc, argv);
}
