// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include "About.h"
#include "Die.h"
#include "ErrorBox.h"
#include "MainForm.h"
#include "PlayerForm.h"
#include "PlayerScores.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <memory>

// The game set up as the program sets it up, but in a fresh folder of its own for each
// case: the window reads its faces and cues from the current folder, and the roster is
// written there.
namespace GameFolder {

inline const QStringList kFaceFiles = {QStringLiteral("face1.bmp"), QStringLiteral("face2.bmp"),
                                       QStringLiteral("face3.bmp"), QStringLiteral("face4.bmp"),
                                       QStringLiteral("face5.bmp"), QStringLiteral("face6.bmp")};
inline const QStringList kCueFiles = {QStringLiteral("dice.wav"), QStringLiteral("ding.wav")};

// The thirteen scoring rows in the order a test fills a card.
inline constexpr std::array<int, 13> kScoringRows = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15};

// Where the build keeps the data file of that name.
inline QString DataFile(const QString &file) {
    return qEnvironmentVariable("QUINTARO_DATA_DIR") + QLatin1Char('/') + file;
}

// Copies a data file into the current folder; a failed copy fails the test.
inline void CopyData(const QString &file) {
    const QString from = DataFile(file);
    QVERIFY2(QFile::copy(from, file), qPrintable(from));
}

// Which dialogs the window is handed besides the player dialog.
enum class TDialogs { PlayerOnly, All };

// The window and its dialogs, with error boxes collected in Errors instead of shown.
// Prepare() at the start of a case, then EnterFreshFolder(), the data files and
// MakeWindows(); TearDown() undoes it all in reverse and goes back to the folder that
// was current at Prepare().
class TGame {
public:
    TGame() = default;
    // The error hook points at this object.
    TGame(const TGame &) = delete;
    TGame &operator=(const TGame &) = delete;

    void Prepare() {
        OldCurrent = QDir::currentPath();
        Errors.clear();
        ErrorBox::SetHook([this](const QString &message) { Errors << message; });
    }

    // A fresh temporary folder made the current one.
    bool EnterFreshFolder() {
        Folder = std::make_unique<QTemporaryDir>();
        return Folder->isValid() && QDir::setCurrent(Folder->path());
    }

    // Loads the faces from the current folder and makes the window and the dialogs,
    // not yet shown.
    void MakeWindows(TDialogs dialogs) {
        FaceBitmaps::Load();
        Win = std::make_unique<TfrmNuboMain>();
        Players = std::make_unique<TfrmPlayerEntry>();
        if (dialogs == TDialogs::All) {
            About = std::make_unique<TfrmAboutQuintaro>();
            Scores = std::make_unique<TfrmPlayerScores>();
        }
        Win->SetDialogs(Players.get(), About.get(), Scores.get());
    }

    void TearDown() {
        Scores.reset();
        About.reset();
        Win.reset();
        Players.reset();
        SelectedPlayers.clear();
        FaceBitmaps::Free();
        ErrorBox::SetHook({});
        QDir::setCurrent(OldCurrent);
        Folder.reset();
    }

    std::unique_ptr<QTemporaryDir> Folder;
    QString OldCurrent;
    std::unique_ptr<TfrmNuboMain> Win;
    std::unique_ptr<TfrmPlayerEntry> Players;
    std::unique_ptr<TfrmAboutQuintaro> About;
    std::unique_ptr<TfrmPlayerScores> Scores;
    QStringList Errors;
};

} // namespace GameFolder
