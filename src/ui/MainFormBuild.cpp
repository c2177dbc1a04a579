// Quintaro - a dice game. MIT licence, see LICENSE.
// The main window's building: its controls at their pixel places, their colours and
// screen-reader texts, the menu, and the wiring of every control and menu item to its
// handler. The turn flow that runs on them is in MainForm.cpp.
#include "MainForm.h"

#include "Colours.h"
#include "Die.h"
#include "ErrorBox.h"
#include "FocusMarks.h"
#include "SoundCues.h"
#include "StringGrid.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int kTurnPauseMs = 2000;

const QString kRollDescription =
    QStringLiteral("Rolls the dice in the Rolled column, up to three times a turn; "
                   "PickUp takes up the dice left there for the next roll.");

// What a screen reader says for a control: its name, then, when asked, its description.
void Describe(QWidget *widget, const QString &name, const QString &description) {
    if (!name.isEmpty()) {
        widget->setAccessibleName(name);
    }
    widget->setAccessibleDescription(description);
}

QLabel *MakeColumnLabel(const QString &name, const QString &text, QWidget *parent,
                        const QRect &place) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    QFont font = label->font();
    font.setPixelSize(13);
    font.setBold(true);
    label->setFont(font);
    Colours::SetRole(*label, QPalette::WindowText, Colours::kBlue);
    return label;
}

QLineEdit *MakeReadOnlyBox(const QString &name, QWidget *parent, const QRect &place) {
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(place);
    box->setReadOnly(true);
    // Black text on the cream field, whatever the desktop's text colour.
    box->setPalette(Colours::Palette(Colours::kMoneyGreen));
    Colours::SetRole(*box, QPalette::Base, Colours::kCream);
    box->hide();
    return box;
}

QToolButton *MakeArrow(const QString &name, Qt::ArrowType arrow, QWidget *parent,
                       const QRect &place) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setGeometry(place);
    // Held down, the browser steps on like a spin button does.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(400);
    button->setAutoRepeatInterval(100);
    FocusMarks::Apply(*button);
    return button;
}

// Moving from one open menu to the next (Right, Left), the X server hands the main
// window the focus back for a moment after the next menu has come up and focused its
// item; the window's focused control then tells a reader it has the focus, and the
// reader speaks that control instead of the menu item. When a control of the window
// gets the focus while a menu is open, the menu's item is told again, after it.
class TMenuFocusTeller : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The next menu may come up only after the control has the focus back.
        if (event->type() == QEvent::FocusIn && QAccessible::isActive() &&
            static_cast<QFocusEvent *>(event)->reason() == Qt::PopupFocusReason &&
            watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == parent()) {
            QMetaObject::invokeMethod(this, &TMenuFocusTeller::TellItem, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void TellItem() {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAccessibleInterface *list = menu ? QAccessible::queryAccessibleInterface(menu) : nullptr;
        const int index = menu && menu->activeAction()
                              ? static_cast<int>(menu->actions().indexOf(menu->activeAction()))
                              : -1;
        if (QAccessibleInterface *item = list && index >= 0 ? list->child(index) : nullptr) {
            QAccessibleEvent focus(item, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
        }
    }
};

QAction *AddItem(QMenu *menu, const QString &name, const QString &caption) {
    QAction *item = menu->addAction(caption);
    item->setObjectName(name);
    return item;
}

} // namespace

void TfrmNuboMain::BuildMenu() {
    QMenu *file1 = menuBar()->addMenu(QStringLiteral("File"));
    file1->setObjectName(QStringLiteral("File1"));
    NewGame1 = AddItem(file1, QStringLiteral("NewGame1"), QStringLiteral("&New Game"));
    Exit1 = AddItem(file1, QStringLiteral("Exit1"), QStringLiteral("E&xit"));

    mpPlayer = new TSoundCues(this);
    mpPlayer->setObjectName(QStringLiteral("mpPlayer"));
    QMenu *miSound = menuBar()->addMenu(QStringLiteral("Sound"));
    miSound->setObjectName(QStringLiteral("miSound"));
    QAction *miToggleSound = mpPlayer->ToggleAction();
    miToggleSound->setObjectName(QStringLiteral("miToggleSound"));
    miSound->addAction(miToggleSound);

    QMenu *miScores = menuBar()->addMenu(QStringLiteral("Scores"));
    miScores->setObjectName(QStringLiteral("miScores"));
    miScoresDisplay =
        AddItem(miScores, QStringLiteral("miScoresDisplay"), QStringLiteral("Display"));

    QMenu *miHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    miHelp->setObjectName(QStringLiteral("miHelp"));
    miHelpAbout = AddItem(miHelp, QStringLiteral("miHelpAbout"), QStringLiteral("&About..."));

    // F10 opens the menu bar from the keyboard, as on most desktops; the captions with
    // an access key open with Alt and that key.
    qApp->installEventFilter(new TMenuFocusTeller(this));
    auto *menuKey = new QAction(this);
    menuKey->setShortcut(Qt::Key_F10);
    addAction(menuKey);
    ErrorBox::Connect(menuKey, &QAction::triggered, this, &TfrmNuboMain::OpenMenuBar);

    ErrorBox::Connect(NewGame1, &QAction::triggered, this, &TfrmNuboMain::NewGame1Click);
    ErrorBox::Connect(Exit1, &QAction::triggered, this, &TfrmNuboMain::Exit1Click);
    ErrorBox::Connect(miScoresDisplay, &QAction::triggered, this,
                      &TfrmNuboMain::miScoresDisplayClick);
    ErrorBox::Connect(miHelpAbout, &QAction::triggered, this, &TfrmNuboMain::miHelpAboutClick);
}

void TfrmNuboMain::BuildControls() {
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    Colours::Paint(*ClientArea, Colours::kMoneyGreen);
    setCentralWidget(ClientArea);

    auto *panel = new QFrame(ClientArea);
    panel->setObjectName(QStringLiteral("pnlDicePanel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    panel->setGeometry(8, 8, 177, 435);
    Colours::Paint(*panel, Colours::kSkyBlue);
    panel->hide();
    pnlDicePanel = panel;
    Describe(pnlDicePanel, QStringLiteral("Dice"),
             QStringLiteral("The Rolled and the Saved column, with the Roll button."));

    lblRolling = MakeColumnLabel(QStringLiteral("lblRolling"), QStringLiteral("Rolled"),
                                 pnlDicePanel, QRect(16, 24, 47, 16));
    lblSaved = MakeColumnLabel(QStringLiteral("lblSaved"), QStringLiteral("Saved"), pnlDicePanel,
                               QRect(112, 24, 46, 16));

    btnRoll = new QPushButton(QStringLiteral("Roll"), pnlDicePanel);
    btnRoll->setObjectName(QStringLiteral("btnRoll"));
    btnRoll->setGeometry(0, 401, 177, 33);
    btnRoll->setEnabled(false);
    FocusMarks::Apply(*btnRoll);
    // Its name is its caption, which tells what the next press does.
    Describe(btnRoll, QString(), kRollDescription);

    edtNameRoll =
        MakeReadOnlyBox(QStringLiteral("edtNameRoll"), ClientArea, QRect(192, 448, 94, 21));
    Describe(edtNameRoll, QStringLiteral("Player"),
             QStringLiteral("The player shown with the browser arrows."));

    // The spin button of the browser: an up arrow over a down arrow.
    sbRoll = new QWidget(ClientArea);
    sbRoll->setObjectName(QStringLiteral("sbRoll"));
    sbRoll->setGeometry(295, 448, 17, 20);
    sbRollUp = MakeArrow(QStringLiteral("sbRollUp"), Qt::UpArrow, sbRoll, QRect(0, 0, 17, 10));
    sbRollDown =
        MakeArrow(QStringLiteral("sbRollDown"), Qt::DownArrow, sbRoll, QRect(0, 10, 17, 10));
    sbRoll->hide();
    Describe(sbRoll, QStringLiteral("Player browser"),
             QStringLiteral("Shows each player's name and total in turn."));
    Describe(sbRollUp, QStringLiteral("Previous player"),
             QStringLiteral("Shows the player before the one shown."));
    Describe(sbRollDown, QStringLiteral("Next player"),
             QStringLiteral("Shows the player after the one shown."));

    edtScoreRoll =
        MakeReadOnlyBox(QStringLiteral("edtScoreRoll"), ClientArea, QRect(319, 448, 57, 21));
    Describe(edtScoreRoll, QStringLiteral("Total"),
             QStringLiteral("The grand total of the player shown."));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTurnPauseMs);

    ErrorBox::Connect(btnRoll, &QPushButton::clicked, this, &TfrmNuboMain::btnRollClick);
    ErrorBox::Connect(sbRollUp, &QToolButton::clicked, this, &TfrmNuboMain::sbRollUpClick);
    ErrorBox::Connect(sbRollDown, &QToolButton::clicked, this, &TfrmNuboMain::sbRollDownClick);
    ErrorBox::Connect(Timer1, &QTimer::timeout, this, &TfrmNuboMain::Timer1Timer);
}

void TfrmNuboMain::BuildDice() {
    // The dice belong to the window, not to the panel: they lie over it and are
    // drawn above it.
    for (std::size_t i = 0; i < Dice.size(); ++i) {
        const int number = static_cast<int>(i + 1);
        Dice[i] = new TDie(20, 60 * number, ClientArea);
        Dice[i]->setObjectName(QStringLiteral("Dice%1").arg(number));
        Dice[i]->hide();
        Dice[i]->raise();
        // The die names its face and column itself.
        Describe(Dice[i], QString(),
                 QStringLiteral("Die %1. Space on it, or the key %1 anywhere in the window, moves "
                                "it between the Rolled and the Saved column.")
                     .arg(number));
    }
    BuildDieKeys();

    // The grid, made later, goes in between the Roll button and the name box.
    setTabOrder(btnRoll, edtNameRoll);
    setTabOrder(edtNameRoll, edtScoreRoll);
    setTabOrder(edtScoreRoll, sbRollUp);
    setTabOrder(sbRollUp, sbRollDown);
    QWidget *previous = sbRollDown;
    for (TDie *die : Dice) {
        setTabOrder(previous, die);
        previous = die;
    }
}

void TfrmNuboMain::BuildDieKeys() {
    for (std::size_t i = 0; i < DieKeys.size(); ++i) {
        const int key = Qt::Key_1 + static_cast<int>(i);
        auto *action = new QAction(this);
        action->setObjectName(QStringLiteral("DieKey%1").arg(i + 1));
        action->setShortcuts({QKeySequence(key), QKeySequence(Qt::KeypadModifier | key)});
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, i] { ErrorBox::Guard([this, i] { DieKey(static_cast<int>(i)); }); });
        DieKeys[i] = action;
    }
    // In an edit box a digit is the box's to take.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        const bool inBox = qobject_cast<QLineEdit *>(now) != nullptr;
        for (QAction *action : DieKeys) {
            action->setEnabled(!inBox);
        }
    });
}

void TfrmNuboMain::OpenMenuBar() {
    const QList<QAction *> menus = menuBar()->actions();
    if (menus.isEmpty()) {
        return;
    }
    menuBar()->setActiveAction(menus.front());
    // Opened from the keyboard, the menu starts on its first item, so Enter works.
    if (QMenu *menu = menus.front()->menu()) {
        const QList<QAction *> items = menu->actions();
        if (!items.isEmpty()) {
            menu->setActiveAction(items.front());
        }
    }
}

TStringGrid &TfrmNuboMain::ScoreDisplay() {
    if (sgScoreDisplay) {
        return *sgScoreDisplay;
    }
    auto *grid = new TStringGrid(ClientArea);
    grid->setObjectName(QStringLiteral("sgScoreDisplay"));
    grid->setGeometry(192, 8, 185, 436);
    grid->hide();
    grid->setEnabled(false);
    grid->setColumnWidth(1, 40);
    grid->setColumnWidth(2, 50);
    Describe(grid, QStringLiteral("Score card"),
             QStringLiteral("The current player's card: row, maximum and score. Choose a free "
                            "row with the arrow keys and press Enter to score it."));
    setTabOrder(btnRoll, grid);
    setTabOrder(grid, edtNameRoll);
    sgScoreDisplay = grid;
    ErrorBox::Connect(grid, &TStringGrid::SelectCell, this,
                      &TfrmNuboMain::sgScoreDisplaySelectCell);
    ErrorBox::Connect(grid, &TStringGrid::KeyDown, this, &TfrmNuboMain::sgScoreDisplayKeyDown);
    return *grid;
}
