// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The second reference of the start-up benchmark: a window of the game's size with the
// least that shows text, one menu and one label. The bare window draws no text at all,
// so it never loads a font; this one pays what any window with a menu and words pays.
#include "WindowPlace.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>

using namespace WindowPlace;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Menu window"));
    window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("E&xit"));
    window.setCentralWidget(new QLabel(QStringLiteral("Rolled"), &window));
    window.move(kLeft, kTop);
    window.resize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}
