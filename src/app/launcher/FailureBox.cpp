// Quintaro - a dice game. MIT licence, see LICENSE.
//
// quintaro-failure-box TEXT: the message box of a launcher that could not prepare the
// game's folder. The launcher itself links no Qt, so that every normal start loads the
// toolkit once, in the game; only a failed start comes here. Exits 1, as the launcher
// does on a failure.
#include <QApplication>
#include <QMessageBox>
#include <QString>

int main(int argc, char **argv) {
    const QString text = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QApplication app(argc, argv);
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Quintaro"), text, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return 1;
}
