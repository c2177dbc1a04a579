// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QMainWindow>

// The main window: placeholder until the window work lands.
class TfrmNuboMain : public QMainWindow {
public:
    using QMainWindow::QMainWindow;
};
