// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The floor of the start-up benchmark: the least a Qt Widgets program can do to put a
// window of the game's size on the screen.
#include "WindowPlace.h"

#include <QApplication>
#include <QMainWindow>

using namespace WindowPlace;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.move(kLeft, kTop);
    window.resize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}
