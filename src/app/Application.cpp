// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Application.h"

#include "About.h"
#include "AppIcon.h"
#include "DialogLook.h"
#include "Die.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "WindowFont.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <exception>

#if defined(_MSC_VER)
#include <intrin.h>
#define QUINTARO_RETURN_ADDRESS() _ReturnAddress()
#else
#define QUINTARO_RETURN_ADDRESS() __builtin_return_address(0)
#endif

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
// failing step was called from, which the runtime error box reports.
Q_NEVER_INLINE bool StartUnits(std::uintptr_t &where) {
    try {
        FaceBitmaps::Load();
        return true;
    } catch (const std::exception &) {
        where = reinterpret_cast<std::uintptr_t>(QUINTARO_RETURN_ADDRESS());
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
            // After this paint and its flush, not inside them.
            QTimer::singleShot(0, this, [this] {
                QGuiApplication::setWindowIcon(AppIcon::Icon());
                if (Window)
                    Window->setWindowIcon(AppIcon::Icon());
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

// The last-resort box of a failed start-up: no window of the game exists yet, and the
// error's own message is not shown. A message box needs an application object, so one
// is made for this box alone.
int ShowRuntimeError(int &argc, char **argv, std::uintptr_t where) {
    QApplication app(argc, argv);
    const QString text = QString::asprintf("Runtime error %d at %08X", RuntimeErrorExitCode,
                                           static_cast<unsigned>(where & 0xFFFFFFFFu));
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Error"), text, QMessageBox::Ok, nullptr,
                    DialogLook::kFixedDialogFlags);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return RuntimeErrorExitCode;
}

} // namespace

int RunQuintaro(int argc, char **argv) {
    std::uintptr_t where = 0;
    if (!StartUnits(where)) {
        return ShowRuntimeError(argc, argv, where);
    }

    TQuintaroApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral(QUINTARO_VERSION));
    // The window class on X11 is the executable's name; the desktop entry of this name
    // gives the windows their icon on Wayland. The error box's caption comes from
    // ErrorBox::ApplicationTitle.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUINTARO_APP_ID));
    // Every control gets the main window's font, the one face the first frame loads.
    QApplication::setFont(WindowFont());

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
