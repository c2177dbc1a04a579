// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Application.h"

#include "About.h"
#include "AppIcon.h"
#include "CommandLine.h"
#include "DataFiles.h"
#include "DialogLook.h"
#include "Die.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "SingleGame.h"
#include "SoundCues.h"
#include "WindowFont.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

TfrmPlayerEntry *frmPlayerEntry = nullptr;
TfrmAboutQuintaro *frmAboutQuintaro = nullptr;
TfrmPlayerScores *frmPlayerScores = nullptr;

namespace {

// The application object. Every handler guards itself (ErrorBox::Guard); notify() is
// only the last net, so that an error a handler forgot to catch is shown like any
// other and never unwinds through Qt's event loop.
class TQuintaroApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override {
        bool handled = false;
        ErrorBox::Guard([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

// The units' start-up steps; of the game's own units only the dice have one. On a
// failure, whatever was loaded is freed again and `where` receives the address the
// failing step was called from, which the runtime error box reports. The faces and the
// cues are read where the data-file lookup finds them: a file of the folder the game
// plays in first, else the shipped one.
Q_NEVER_INLINE bool StartUnits(std::uintptr_t &where) {
    SetCueFinder(&DataFiles::Path);
    try {
        FaceBitmaps::Load(&DataFiles::Path);
        return true;
    } catch (const std::exception &) {
        where = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
        FaceBitmaps::Free();
        return false;
    }
}

// Hands the windows their icon once the main window's first frame is out: giving it to
// the window system means decoding all its pictures, which the first frame does not
// need. Until then the main window carries none of its own.
class TIconAfterFirstFrame : public QObject {
public:
    explicit TIconAfterFirstFrame(QWidget &window) : QObject(&window), Window(&window) {
        window.setWindowIcon(QIcon());
        window.installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == Window && event->type() == QEvent::Paint) {
            Window->removeEventFilter(this);
            // After this paint and its flush, not inside them. The window's own icon
            // first: the application's, set after it, then leaves the main window as it
            // is instead of handing the window system its pictures a second time.
            QTimer::singleShot(0, this, [this] {
                if (Window)
                    Window->setWindowIcon(AppIcon::Icon());
                QGuiApplication::setWindowIcon(AppIcon::Icon());
                deleteLater();
            });
        }
        return false;
    }

private:
    QPointer<QWidget> Window;
};

void StopUnits() {
    PlayerFormFinalize();
    FaceBitmaps::Free();
}

constexpr char kUsage[] =
    "Usage: quintaro [--help | --version]\n"
    "A dice game for players who share one computer.\n"
    "\n"
    "The game keeps its roster of players and high scores, PlayRec.inf, in the folder\n"
    "it is started in. It reads its pictures and sounds from that folder when they are\n"
    "there, and otherwise from its installation. A start in a folder where a game is\n"
    "running brings that game to the front.\n"
    "\n"
    "  -h, --help     show this help and end\n"
    "      --version  show the version and end\n";

// The toolkit ends the process with an abort when it cannot reach a display, after
// several lines meant for its own developers. While the application object is made,
// its messages are held back; its fatal one becomes one line for the player and a
// plain exit. The messages held back are let through once the object is made.
struct THeldMessage {
    QtMsgType Type;
    QByteArray Category;
    QString Text;
};
std::vector<THeldMessage> HeldMessages;
std::string NoDisplayLine;
int NoDisplayExitCode = 1;

void HoldMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", NoDisplayLine.c_str());
        std::fflush(stderr);
        std::_Exit(NoDisplayExitCode);
    }
    HeldMessages.push_back({type, QByteArray(context.category), text});
}

std::string NoDisplayText() {
    const QByteArray x11 = qgetenv("DISPLAY");
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    if (x11.isEmpty() && wayland.isEmpty()) {
        return "quintaro: no display to show the game on (neither DISPLAY nor WAYLAND_DISPLAY "
               "is set)";
    }
    std::string names;
    if (!x11.isEmpty()) {
        names = "DISPLAY=" + x11.toStdString();
    }
    if (!wayland.isEmpty()) {
        names += (names.empty() ? "" : ", ") + ("WAYLAND_DISPLAY=" + wayland.toStdString());
    }
    return "quintaro: cannot open the display to show the game on (" + names + ")";
}

// Makes the application object; without a display, prints `line` and ends the process
// with `exitCode`.
template <typename TApp>
std::unique_ptr<TApp> MakeApplication(int &argc, char **argv, std::string line, int exitCode) {
    NoDisplayLine = std::move(line);
    NoDisplayExitCode = exitCode;
    HeldMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    auto app = std::make_unique<TApp>(argc, argv);
    qInstallMessageHandler(previous);
    for (const THeldMessage &m : std::exchange(HeldMessages, {})) {
        const QMessageLogContext context(nullptr, 0, nullptr,
                                         m.Category.isEmpty() ? nullptr : m.Category.constData());
        qt_message_output(m.Type, context, m.Text);
    }
    return app;
}

// Brings the game to the front for a start in its folder: the main window, and over it
// the dialog or message box that is open, if any.
void BringGameToFront() {
    if (frmNuboMain && frmNuboMain->isVisible()) {
        frmNuboMain->setWindowState((frmNuboMain->windowState() & ~Qt::WindowMinimized) |
                                    Qt::WindowActive);
        frmNuboMain->raise();
        frmNuboMain->activateWindow();
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
}

// The last-resort box of a failed start-up: no window of the game exists yet, and the
// error's own message is not shown. A message box needs an application object, so one
// is made for this box alone; without a display the text goes to stderr.
int ShowRuntimeError(int &argc, char **argv, std::uintptr_t where) {
    const QString text = QString::asprintf("Runtime error %d at %08X", RuntimeErrorExitCode,
                                           static_cast<unsigned>(where & 0xFFFFFFFFu));
    const auto app =
        MakeApplication<QApplication>(argc, argv, text.toStdString(), RuntimeErrorExitCode);
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), text, QMessageBox::Ok, nullptr,
                    DialogLook::kFixedDialogFlags);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return RuntimeErrorExitCode;
}

} // namespace

int RunQuintaro(int argc, char **argv) {
    if (CommandLine::Answered(argc, argv, kUsage, QUINTARO_VERSION)) {
        return 0;
    }
    std::uintptr_t where = 0;
    if (!StartUnits(where)) {
        return ShowRuntimeError(argc, argv, where);
    }

    const auto app = MakeApplication<TQuintaroApplication>(argc, argv, NoDisplayText(), 1);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUINTARO_VERSION));
    // The window class on X11 is the executable's name; the desktop entry of this name
    // gives the windows their icon on Wayland. The error box's caption comes from
    // ErrorBox::ApplicationTitle.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUINTARO_APP_ID));
    // Every control gets the main window's font, the one face the first frame loads.
    QApplication::setFont(WindowFont());

    // Before the roster is touched: a game already running in this folder keeps it. A
    // start that has to wait for that game says so, in a window of its own, until the
    // wait ends.
    TSingleGame single;
    std::unique_ptr<QMessageBox> notice;
    const TSingleGame::TClaim claim =
        single.Claim(BringGameToFront, [&notice](const QString &text) {
            std::fprintf(stderr, "quintaro: %s\n", text.toLocal8Bit().constData());
            notice = std::make_unique<QMessageBox>(
                QMessageBox::Information, ErrorBox::ApplicationTitle(), text, QMessageBox::NoButton,
                nullptr, DialogLook::kFixedDialogFlags);
            // A notice, not a question: nothing to answer.
            notice->setStandardButtons(QMessageBox::NoButton);
            notice->setTextFormat(Qt::PlainText);
            notice->setAccessibleName(notice->windowTitle());
            notice->setAccessibleDescription(text);
            notice->show();
        });
    notice.reset();
    switch (claim) {
    case TSingleGame::Claimed:
    case TSingleGame::Unguarded:
        break;
    case TSingleGame::RaisedOther:
        FaceBitmaps::Free();
        return 0;
    case TSingleGame::OtherUnheard: {
        const QString message = single.UnheardText();
        std::fprintf(stderr, "quintaro: %s.\n", message.toLocal8Bit().constData());
        ErrorBox::Show(message);
        FaceBitmaps::Free();
        return 1;
    }
    }

    // The dialogs are made after the main window, the player dialog first: its creation
    // handler makes PlayRec.inf when it is missing, and the high-score dialog reads that
    // file. Both constructors run their own creation handler, which shows its errors
    // and lets start-up go on. Parented to the main window so that they stay above it.
    frmNuboMain = new TfrmNuboMain;
    frmPlayerEntry = new TfrmPlayerEntry(frmNuboMain);
    frmAboutQuintaro = new TfrmAboutQuintaro(frmNuboMain);
    frmPlayerScores = new TfrmPlayerScores(frmNuboMain);
    frmNuboMain->SetDialogs(frmPlayerEntry, frmAboutQuintaro, frmPlayerScores);

    new TIconAfterFirstFrame(*frmNuboMain);
    frmNuboMain->show();
    QApplication::exec();
    single.StopListening();

    // The last window made goes first; the main window, last, destroys the dice and the
    // cards while SelectedPlayers still names the players of the game.
    delete frmPlayerScores;
    frmPlayerScores = nullptr;
    delete frmAboutQuintaro;
    frmAboutQuintaro = nullptr;
    delete frmPlayerEntry;
    frmPlayerEntry = nullptr;
    delete frmNuboMain;
    frmNuboMain = nullptr;

    StopUnits();
    return 0;
}
