// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerForm.h"
#include "Colours.h"
#include "DialogLook.h"
#include "ElidedTip.h"
#include "ErrorBox.h"
#include "NameListModel.h"
#include "NameText.h"
#include "Random.h"
#include "ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

std::vector<std::string> SelectedPlayers;

namespace {

constexpr int kItemHeight = 13;
const QPoint kDesignedPlace(269, 397);

// The list's rows are 13 pixels high whatever the font would ask for. A name too long
// for its row shows whole as a tooltip.
class TFixedRowDelegate : public TElidedTipDelegate {
public:
    using TElidedTipDelegate::TElidedTipDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = TElidedTipDelegate::sizeHint(option, index);
        size.setHeight(kItemHeight);
        return size;
    }
};

// True when window was opened on top of dialog: a message box of one of its handlers,
// a child of the dialog or a modal box of the application.
bool OpenedOver(const QWidget *window, const QWidget *dialog) {
    if (window->isModal()) {
        return true;
    }
    for (const QWidget *w = window; w != nullptr; w = w->parentWidget()) {
        if (w == dialog) {
            return true;
        }
    }
    return false;
}

} // namespace

TfrmPlayerEntry::TfrmPlayerEntry(QWidget *parent)
    : TFixedDialog(parent, QStringLiteral("frmPlayerEntry"), QStringLiteral("Players"), 190, 381),
      Names(new TNameListModel(this)), Selection(new QItemSelectionModel(Names, this)) {
    ScreenFit::Keep(*this, kDesignedPlace);
    // Back from another program by way of another of the game's windows: coming from
    // that window, the dialog is activated from within the program.
    // The same when the window system reports the game's focus gone for a moment on
    // the way to the dialog's own error box.
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](const QWindow *window) {
        const QWidget *active = QApplication::activeWindow();
        if (window == nullptr || window == windowHandle() || active == nullptr || active == this) {
            return;
        }
        InOtherProgram = false;
        ReturningToSelf = isVisible() && OpenedOver(active, this);
    });
    FormCreate();
}

TfrmPlayerEntry::~TfrmPlayerEntry() = default;

void TfrmPlayerEntry::MakeControls() {
    edtNameEntry = new QLineEdit(this);
    edtNameEntry->setObjectName(QStringLiteral("edtNameEntry"));
    edtNameEntry->setGeometry(8, 9, 177, 21);
    edtNameEntry->setToolTip(QStringLiteral("Enter new players names here."));
    Colours::Paint(*edtNameEntry, Colours::kWindow);

    btnAddToList = DialogLook::Button(this, QStringLiteral("btnAddToList"),
                                      QStringLiteral("Add Name To List"), {8, 33, 113, 18});
    btnAddToList->setToolTip(QStringLiteral("Click here to add above name to list."));

    const QLabel *Label1 =
        DialogLook::BlueLabel(this, QStringLiteral("Player Selection List"), {8, 54, 143, 16}, 13);

    lstCurrentPlayers = new QListView(this);
    lstCurrentPlayers->setObjectName(QStringLiteral("lstCurrentPlayers"));
    lstCurrentPlayers->setGeometry(8, 74, 177, 178);
    lstCurrentPlayers->setUniformItemSizes(true);
    lstCurrentPlayers->setItemDelegate(new TFixedRowDelegate(lstCurrentPlayers));
    lstCurrentPlayers->setModel(Names);
    // The view's own selection model goes; the dialog's keeps the selection.
    QItemSelectionModel *made = lstCurrentPlayers->selectionModel();
    lstCurrentPlayers->setSelectionModel(Selection);
    delete made;
    lstCurrentPlayers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstCurrentPlayers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCurrentPlayers->setToolTip(QStringLiteral("Select players by Ctrl - Click "));
    DialogLook::PaintField(*lstCurrentPlayers, Colours::kWindow);

    btnClearAll = DialogLook::Button(this, QStringLiteral("btnClearAll"),
                                     QStringLiteral("Clear All"), {8, 266, 75, 18});
    btnClearAll->setToolTip(QStringLiteral("Deletes All Names and High Scores!"));
    btnRemove = DialogLook::Button(this, QStringLiteral("btnRemove"),
                                   QStringLiteral("Clear Selected"), {104, 266, 81, 18});
    btnRemove->setToolTip(QStringLiteral("Delete Selected Names and Scores!"));
    btnDone = DialogLook::Button(this, QStringLiteral("btnDone"), QStringLiteral("Done"),
                                 {51, 338, 75, 26});

    // A screen reader reads each hint as the control's description, and names the two
    // controls that have no caption of their own.
    edtNameEntry->setAccessibleName(QStringLiteral("New player's name"));
    lstCurrentPlayers->setAccessibleName(Label1->text());
    for (QWidget *control : std::initializer_list<QWidget *>{
             edtNameEntry, btnAddToList, lstCurrentPlayers, btnClearAll, btnRemove}) {
        control->setAccessibleDescription(control->toolTip());
    }
    btnDone->setAccessibleDescription(
        QStringLiteral("Starts a game with the selected players; with none, no game."));

    QWidget::setTabOrder(btnDone, lstCurrentPlayers);
    QWidget::setTabOrder(lstCurrentPlayers, edtNameEntry);
    QWidget::setTabOrder(edtNameEntry, btnClearAll);
    QWidget::setTabOrder(btnClearAll, btnRemove);
    QWidget::setTabOrder(btnRemove, btnAddToList);
    btnDone->setFocus();

    ErrorBox::Connect(btnAddToList, &QPushButton::clicked, this,
                      &TfrmPlayerEntry::btnAddToListClick);
    ErrorBox::Connect(btnClearAll, &QPushButton::clicked, this, &TfrmPlayerEntry::btnClearAllClick);
    ErrorBox::Connect(btnRemove, &QPushButton::clicked, this, &TfrmPlayerEntry::btnRemoveClick);
    ErrorBox::Connect(btnDone, &QPushButton::clicked, this, &TfrmPlayerEntry::btnDoneClick);
}

const std::vector<std::string> &TfrmPlayerEntry::ListedNames() const {
    return Names->Names();
}

std::vector<bool> TfrmPlayerEntry::SelectionMarks() const {
    std::vector<bool> marks(Names->Names().size(), false);
    for (const QItemSelectionRange &range : Selection->selection()) {
        if (!range.isValid() || range.parent().isValid()) {
            continue;
        }
        for (int row = range.top(); row <= range.bottom(); ++row) {
            marks[static_cast<std::size_t>(row)] = true;
        }
    }
    return marks;
}

std::vector<int> TfrmPlayerEntry::SelectedRows() const {
    const std::vector<bool> marks = SelectionMarks();
    std::vector<int> rows;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i]) {
            rows.push_back(static_cast<int>(i));
        }
    }
    return rows;
}

// The names read before a failing record are listed all the same.
void TfrmPlayerEntry::FormCreate() {
    ErrorBox::Guard([this] {
        std::vector<std::string> read;
        try {
            LoadPlayerNames(Files, [&read](const std::string &name) { read.push_back(name); });
        } catch (...) {
            Names->AppendAll(std::move(read));
            throw;
        }
        Names->AppendAll(std::move(read));
    });
}

void TfrmPlayerEntry::FormActivate() {
    ErrorBox::Guard([this] { OpenPlayerFile(Files); });
}

void TfrmPlayerEntry::btnAddToListClick() {
    BuildControls();
    ErrorBox::Guard([this] {
        int listed = -1;
        AppendPlayer(Files, [this, &listed]() -> std::optional<std::string> {
            // Listed as it is stored, so two names that share their first 30 bytes
            // are one player.
            std::string name = NameText::Stored(edtNameEntry->text());
            if (name.empty()) {
                return std::nullopt;
            }
            listed = Names->RowOf(name);
            if (listed >= 0) {
                return std::nullopt;
            }
            Names->Append(name);
            edtNameEntry->clear();
            return name;
        });
        // The name is listed already: its row comes into view as the current one, so
        // the player sees why nothing was added. What is selected stays selected.
        if (listed >= 0) {
            const QModelIndex row = Names->index(listed);
            Selection->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
            lstCurrentPlayers->scrollTo(row);
        }
    });
}

void TfrmPlayerEntry::btnClearAllClick() {
    ErrorBox::Guard([this] {
        Names->Clear();
        ClearPlayers(Files);
    });
}

void TfrmPlayerEntry::btnRemoveClick() {
    ErrorBox::Guard([this] {
        KeepListedPlayers(Files, [this] {
            const std::vector<bool> marks = SelectionMarks();
            // The current row stays on the name it was on, or on the one after the
            // names removed.
            const int current = Selection->currentIndex().row();
            int kept = 0;
            for (int i = 0; i < current && static_cast<std::size_t>(i) < marks.size(); ++i) {
                kept += marks[static_cast<std::size_t>(i)] ? 0 : 1;
            }
            Names->RemoveMarked(marks);
            if (current >= 0 && Names->rowCount() > 0) {
                Selection->setCurrentIndex(Names->index(std::min(kept, Names->rowCount() - 1)),
                                           QItemSelectionModel::NoUpdate);
            }
            return Names->Names();
        });
    });
}

void TfrmPlayerEntry::btnDoneClick() {
    std::vector<std::string> picked;
    const std::vector<bool> marks = SelectionMarks();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i]) {
            picked.push_back(Names->Names()[i]);
        }
    }
    if (!picked.empty()) {
        SelectedPlayers = std::move(picked);
        for (std::size_t i = 0; i < SelectedPlayers.size(); ++i) {
            if (EnableRoll) {
                EnableRoll();
            }
        }
    }
    Random::Randomize();
    accept();
}

// Activation means the dialog became the program's active window: being shown, or
// coming back from another of the program's windows. Coming back from a window opened
// over it (its own error box) is not an activation; otherwise a roster that cannot be
// opened would bring the box up again each time it is closed. Nor is the desktop
// switching back to the game from another program: the player did nothing in the game.
bool TfrmPlayerEntry::event(QEvent *e) {
    switch (e->type()) {
    case QEvent::Show:
        ReturningToSelf = false;
        InOtherProgram = false;
        break;
    case QEvent::WindowDeactivate:
        if (const QWidget *next = QApplication::activeWindow()) {
            ReturningToSelf = OpenedOver(next, this);
            InOtherProgram = false;
        } else {
            InOtherProgram = true;
        }
        break;
    case QEvent::WindowActivate:
        if (ReturningToSelf || InOtherProgram) {
            ReturningToSelf = false;
            InOtherProgram = false;
        } else {
            FormActivate();
        }
        break;
    default:
        break;
    }
    return TFixedDialog::event(e);
}

void PlayerFormFinalize() {
    SelectedPlayers.clear();
}
