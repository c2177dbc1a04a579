// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

class TfrmAboutQuintaro;
class TfrmPlayerEntry;
class TfrmPlayerScores;

// The three dialogs, made at start-up after the main window (frmNuboMain, MainForm.h)
// and destroyed at shutdown before it; null outside a run.
extern TfrmPlayerEntry *frmPlayerEntry;
extern TfrmAboutQuintaro *frmAboutQuintaro;
extern TfrmPlayerScores *frmPlayerScores;

// The exit code of a run whose start-up failed before any window was made.
constexpr int RuntimeErrorExitCode = 217;

// Runs the whole program: start-up, message loop, shutdown. Returns the exit code: 0
// after a normal end, RuntimeErrorExitCode when the face pictures cannot be loaded.
int RunQuintaro(int argc, char **argv);
