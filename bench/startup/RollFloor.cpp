// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The floor of the roll's reaction: the game's window with a game under way and
// nothing else. The same size, place, background and menus, the Roll button and the
// five dice where the game has them, with the game's face pictures from the current
// folder. A click on the button shows the dice with new faces, the next hides them, as
// the game's rolls and pick-ups do; it plays no sound.
#include "WindowPlace.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QRandomGenerator>

#include <array>

using namespace WindowPlace;

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Roll floor"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    window.setFont(font);
    QMenu *file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("&New Game"));
    file->addAction(QStringLiteral("E&xit"));
    window.menuBar()->addMenu(QStringLiteral("Sound"))->addAction(QStringLiteral("Turn Off"));
    window.menuBar()->addMenu(QStringLiteral("Scores"))->addAction(QStringLiteral("Display"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About..."));
    QWidget *area = GreenArea(&window);
    window.setCentralWidget(area);

    std::array<QIcon, 6> faces;
    for (int k = 0; k < 6; ++k) {
        faces[k] = QIcon(QPixmap(QStringLiteral("face%1.bmp").arg(k + 1)));
    }
    auto *roll = new QPushButton(QStringLiteral("Roll 1"), area);
    roll->setGeometry(8, 8 + 401, 177, 33);
    std::array<QPushButton *, 5> dice{};
    for (int i = 0; i < 5; ++i) {
        dice[i] = new QPushButton(area);
        dice[i]->setGeometry(20, 60 * (i + 1), 55, 55);
        dice[i]->setIconSize(QSize(48, 48));
        dice[i]->hide();
    }
    QObject::connect(roll, &QPushButton::clicked, [&] {
        const bool rolling = dice[0]->isHidden();
        for (QPushButton *die : dice) {
            if (rolling) {
                die->setIcon(faces[QRandomGenerator::global()->bounded(6)]);
            }
            die->setVisible(rolling);
        }
        roll->setText(rolling ? QStringLiteral("PickUp") : QStringLiteral("Roll 2"));
    });

    window.move(kLeft, kTop);
    window.resize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}
