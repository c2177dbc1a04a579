// Quintaro - a dice game. MIT licence, see LICENSE.
#pragma once

#include <QRect>

#include <vector>

// Every control of the main window and of the player dialog that a test lists, once:
// its name in the game, its class, where it stands in the window's client area, its
// caption, what a screen reader says for it and its tooltip. A place that is not looked
// at is null, and so is a text that is not.
namespace ControlTable {

enum class TWindow { Main, Players };

struct TControl {
    TWindow Window;
    const char *Name;
    const char *Class;
    const char *Caption; // "" where the control shows none
    QRect Place;         // null: placed by its parent's layout or not a widget
    const char *Spoken = nullptr;
    const char *Description = nullptr;
    const char *Tip = nullptr; // null: not looked at
};

inline const std::vector<TControl> &All() {
    static const std::vector<TControl> controls = {
        {TWindow::Main, "btnRoll", "QPushButton", "Roll 1", QRect(0, 401, 177, 33), "Roll",
         "Rolls the dice in the Rolled column, up to three times a turn; PickUp takes up the "
         "dice left there for the next roll."},
        {TWindow::Main, "sgScoreDisplay", "TStringGrid", "", QRect(192, 8, 185, 436), "Score card",
         "The current player's card: row, maximum and score. Choose a free row with the "
         "arrow keys and press Enter to score it."},
        {TWindow::Main, "pnlDicePanel", "QFrame", "", QRect(8, 8, 177, 435), "Dice",
         "The Rolled and the Saved column, with the Roll button."},
        {TWindow::Main, "lblRolling", "QLabel", "Rolled", {}},
        {TWindow::Main, "lblSaved", "QLabel", "Saved", {}},
        {TWindow::Main, "edtNameRoll", "QLineEdit", "", QRect(192, 448, 94, 21), "Player",
         "The player shown with the browser arrows."},
        {TWindow::Main, "edtScoreRoll", "QLineEdit", "", QRect(319, 448, 57, 21), "Total",
         "The grand total of the player shown."},
        {TWindow::Main, "sbRoll", "QWidget", "", QRect(295, 448, 17, 20), "Player browser",
         "Shows each player's name and total in turn."},
        {TWindow::Main,
         "sbRollUp",
         "QToolButton",
         "",
         {},
         "Previous player",
         "Shows the player before the one shown."},
        {TWindow::Main,
         "sbRollDown",
         "QToolButton",
         "",
         {},
         "Next player",
         "Shows the player after the one shown."},
        {TWindow::Main, "Timer1", "QTimer", "", {}},
        {TWindow::Main, "mpPlayer", "TSoundCues", "", {}},
        {TWindow::Main, "NewGame1", "QAction", "&New Game", {}},
        {TWindow::Main, "Exit1", "QAction", "E&xit", {}},
        {TWindow::Main, "miToggleSound", "QAction", "Turn Off", {}},
        {TWindow::Main, "miScoresDisplay", "QAction", "Display", {}},
        {TWindow::Main, "miHelpAbout", "QAction", "&About...", {}},
        {TWindow::Main, "Dice1", "TDie", "", QRect(20, 60, 55, 55)},
        {TWindow::Main,
         "Dice3",
         "TDie",
         "",
         {},
         "Rolled",
         "Die 3. Space on it, or the key 3 anywhere in the window, moves it between the Rolled "
         "and the Saved column."},
        {TWindow::Main, "Dice5", "TDie", "", QRect(20, 300, 55, 55)},
        // The player dialog: its hints are the descriptions.
        {TWindow::Players, "edtNameEntry", "QLineEdit", "", QRect(8, 9, 177, 21),
         "New player's name", "Enter new players names here.", "Enter new players names here."},
        {TWindow::Players, "btnAddToList", "QPushButton", "Add Name To List", QRect(8, 33, 113, 18),
         "Add Name To List", "Click here to add above name to list.",
         "Click here to add above name to list."},
        {TWindow::Players, "Label1", "QLabel", "Player Selection List", QRect(8, 54, 143, 16),
         nullptr, nullptr, ""},
        {TWindow::Players, "lstCurrentPlayers", "QListView", "", QRect(8, 74, 177, 178),
         "Player Selection List", "Select players by Ctrl - Click ",
         "Select players by Ctrl - Click "},
        {TWindow::Players, "btnClearAll", "QPushButton", "Clear All", QRect(8, 266, 75, 18),
         "Clear All", "Deletes All Names and High Scores!", "Deletes All Names and High Scores!"},
        {TWindow::Players, "btnRemove", "QPushButton", "Clear Selected", QRect(104, 266, 81, 18),
         "Clear Selected", "Delete Selected Names and Scores!",
         "Delete Selected Names and Scores!"},
        {TWindow::Players, "btnDone", "QPushButton", "Done", QRect(51, 338, 75, 26), "Done",
         "Starts a game with the selected players; with none, no game.", ""},
    };
    return controls;
}

} // namespace ControlTable
