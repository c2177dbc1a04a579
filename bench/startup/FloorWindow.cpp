// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The floor of the start-up benchmark: the game's first frame and nothing else. A
// window of the game's size, place and background with the game's four menus, their
// items and the game's font; everything the game's window does beyond this, it does
// at a cost this window shows.
#include "WindowPlace.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace WindowPlace;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Floor window"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    window.setFont(font);
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("&New Game"));
    file->addAction(QStringLiteral("E&xit"));
    window.menuBar()->addMenu(QStringLiteral("Sound"))->addAction(QStringLiteral("Turn Off"));
    window.menuBar()->addMenu(QStringLiteral("Scores"))->addAction(QStringLiteral("Display"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About..."));
    window.setCentralWidget(GreenArea(&window));
    window.move(kLeft, kTop);
    window.resize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}
