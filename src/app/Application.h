// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

// Runs the whole program: start-up, message loop, shut-down. Returns the exit code.
int RunQuintaro(int argc, char **argv);
