// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "About.h"
#include "Controls.h"
#include "DataFileNames.h"
#include "Die.h"
#include "ErrorBox.h"
#include "GameScene.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RosterCase.h"
#include "RowTable.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <exception>
#include <memory>

// The game set up as the program sets it up, but in a fresh folder of its own for each
// case: the window reads its faces and cues from the current folder, and the roster is
// written there.
namespace GameFolder {

inline const QStringList &kFaceFiles = DataFileNames::kFaces;
inline const QStringList &kCueFiles = DataFileNames::kCues;

// The thirteen scoring rows in the order a test fills a card.
using RowTable::kScoringRows;

// The build's data folder, QUINTARO_DATA_DIR. Made absolute when the program starts,
// before any case moves to a folder of its own, so a relative one works too.
inline const QString kDataDir = QDir(qEnvironmentVariable("QUINTARO_DATA_DIR")).absolutePath();

// Where the build keeps the data file of that name.
inline QString DataFile(const QString &file) {
    return kDataDir + QLatin1Char('/') + file;
}

// Why copying the data file into the current folder failed, or empty when it worked.
inline QString CopyFailure(const QString &file) {
    const QString from = DataFile(file);
    if (QFile::copy(from, file)) {
        return {};
    }
    return QStringLiteral("cannot copy %1 into %2 (%3; is QUINTARO_DATA_DIR the build's data "
                          "folder?)")
        .arg(from, QDir::currentPath(),
             QFile::exists(from) ? QStringLiteral("the copy failed")
                                 : QStringLiteral("no such file"));
}

// Copies a data file into the current folder; a failed copy fails the case. Callers
// leave the case through SET_UP.
inline void CopyData(const QString &file) {
    const QString failure = CopyFailure(file);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// Runs one set-up step that may fail the case (a QVERIFY or QFAIL inside it); when it
// did, the case ends here, with that failure, and the next case runs.
#define SET_UP(step)                                                                               \
    do {                                                                                           \
        step;                                                                                      \
        if (QTest::currentTestFailed()) {                                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)

// Which dialogs the window is handed besides the player dialog.
enum class TDialogs { PlayerOnly, All };

// The window and its dialogs, with error boxes collected in Errors instead of shown.
// Prepare() at the start of a case, then EnterFreshFolder(), the data files and
// MakeWindows() (or SetUp() for all three); TearDown() undoes it all in reverse and goes
// back to the folder that was current before.
class TGame {
public:
    TGame() = default;
    // The error hook points at this object.
    TGame(const TGame &) = delete;
    TGame &operator=(const TGame &) = delete;

    void Prepare() {
        Errors.clear();
        ErrorBox::SetHook([this](const QString &message) { Errors << message; });
    }

    // A fresh temporary folder made the current one, as every case that writes the
    // roster gets one (RosterCase); the old one is current again at TearDown().
    bool EnterFreshFolder() {
        Folder = std::make_unique<RosterCase::TScratchDir>();
        return Folder->IsValid();
    }

    // Loads the faces from the current folder and makes the window and the dialogs,
    // not yet shown. A failure (a face that does not load) fails the case, with the
    // reason, instead of escaping from it; callers leave the case through SET_UP.
    void MakeWindows(TDialogs dialogs) {
        QString failure;
        try {
            FaceBitmaps::Load();
            Win = std::make_unique<TfrmNuboMain>();
            Players = std::make_unique<TfrmPlayerEntry>();
            if (dialogs == TDialogs::All) {
                About = std::make_unique<TfrmAboutQuintaro>();
                Scores = std::make_unique<TfrmPlayerScores>();
            }
            Win->SetDialogs(Players.get(), About.get(), Scores.get());
            return;
        } catch (const std::exception &error) {
            failure = QString::fromLocal8Bit(error.what());
        } catch (...) {
            failure = QStringLiteral("an unknown exception");
        }
        QFAIL(qPrintable(QStringLiteral("the windows could not be made in %1: %2")
                             .arg(QDir::currentPath(), failure)));
    }

    // The whole set-up of a case in one step: a fresh current folder, the data files
    // copied into it (but those left out) and the windows made. A failure fails the case;
    // callers leave it through SET_UP.
    void SetUp(TDialogs dialogs, const QStringList &leaveOut = {}) {
        QVERIFY(EnterFreshFolder());
        for (const QString &file : kFaceFiles + kCueFiles) {
            if (!leaveOut.contains(file)) {
                SET_UP(CopyData(file));
            }
        }
        SET_UP(MakeWindows(dialogs));
    }

    // A control of the window by its name in the game (btnRoll, sgScoreDisplay, Timer1,
    // mpPlayer, miToggleSound, ...), found as every test finds a control
    // (Controls::Find). A control the window does not have ends the program with that
    // name: every later use of the control would fail anyway.
    template <typename T> T *Named(const QString &name) const {
        T *found = Win ? Controls::Find<T>(*Win, name) : nullptr;
        if (!found) {
            qFatal("the main window has no %s named %s", T::staticMetaObject.className(),
                   qPrintable(name));
        }
        return found;
    }

    // Die 1 to 5, top to bottom.
    TDie *Die(int i) const {
        TDie *die = Win ? GameScene::Die(*Win, i) : nullptr;
        if (!die) {
            qFatal("the main window has no die %d", i);
        }
        return die;
    }

    void TearDown() {
        Scores.reset();
        About.reset();
        Win.reset();
        Players.reset();
        SelectedPlayers.clear();
        FaceBitmaps::Free();
        ErrorBox::SetHook({});
        Folder.reset();
    }

    std::unique_ptr<RosterCase::TScratchDir> Folder;
    std::unique_ptr<TfrmNuboMain> Win;
    std::unique_ptr<TfrmPlayerEntry> Players;
    std::unique_ptr<TfrmAboutQuintaro> About;
    std::unique_ptr<TfrmPlayerScores> Scores;
    QStringList Errors;
};

} // namespace GameFolder
