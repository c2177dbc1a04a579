// Quintaro - a dice game. MIT licence, see LICENSE.
//
// A reference of the start-up benchmark: a window of the game's size, place and
// background with nothing on it. It draws no text, so it never loads a font; it is the
// least a Qt Widgets program does to put that frame on the screen.
#include "WindowPlace.h"

#include <QApplication>
#include <QMainWindow>

using namespace WindowPlace;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.setCentralWidget(GreenArea(&window));
    window.move(kLeft, kTop);
    window.resize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}
