// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The floor of the start-up benchmark: the least a Qt Widgets program can do to put a
// window of the game's size on the screen.
#include <QApplication>
#include <QMainWindow>

namespace {

// The main window's place and client size (outer 392 x 528 less a 4-pixel frame and a
// 23-pixel caption).
constexpr int kLeft = 292;
constexpr int kTop = 261;
constexpr int kWidth = 392 - 2 * 4;
constexpr int kHeight = 528 - 23 - 2 * 4;

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.move(kLeft, kTop);
    window.resize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}
