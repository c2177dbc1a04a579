// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ErrorBox.h"
#include "Colours.h"
#include "DialogLook.h"
#include "FocusMarks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <exception>

namespace ErrorBox {
namespace {

Hook &CurrentHook() {
    static Hook hook;
    return hook;
}

} // namespace

QString ApplicationTitle() {
    QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (name.isEmpty()) {
        name = QCoreApplication::applicationName();
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        name.truncate(dot);
    }
    if (name.isEmpty()) {
        return name;
    }
    return name.left(1) + name.mid(1).toLower();
}

QString BoxText(const QString &message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) {
        return message + QLatin1Char('.');
    }
    return message;
}

void Show(const QString &message) {
    if (const Hook &hook = CurrentHook()) {
        hook(message);
        return;
    }
    QMessageBox box(QMessageBox::Critical, ApplicationTitle(), BoxText(message), QMessageBox::Ok,
                    QApplication::activeWindow(), DialogLook::kFixedDialogFlags);
    box.setTextFormat(Qt::PlainText);
    // The game's palette whole, text colours with it, so the box reads the same over
    // the game's windows under any desktop theme.
    box.setPalette(Colours::Palette());
    if (QAbstractButton *ok = box.button(QMessageBox::Ok)) {
        FocusMarks::Apply(*ok);
    }
    // Read out when the box comes up.
    box.setAccessibleName(box.windowTitle());
    box.setAccessibleDescription(box.text());
    box.exec();
}

void SetHook(Hook hook) {
    CurrentHook() = std::move(hook);
}

void Guard(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        Show(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Show(QStringLiteral("Unknown error"));
    }
}

} // namespace ErrorBox
