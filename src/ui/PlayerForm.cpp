// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerForm.h"
#include "Announce.h"
#include "BusyCursor.h"
#include "Colours.h"
#include "DialogLook.h"
#include "ElidedTip.h"
#include "ErrorBox.h"
#include "NameListModel.h"
#include "NameText.h"
#include "Random.h"
#include "ScreenFit.h"
#include "UniformListView.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QWindow>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

std::vector<std::string> SelectedPlayers;

namespace {

constexpr int kItemHeight = 13;
const QString kFirstCharacterTooLong =
    QStringLiteral("Not added: its first character takes more than the 30 bytes a name holds.");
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

// An empty line edit that takes the focus by Tab selects all of its nothing and tells a
// reader of that selection and of its cursor before it tells of the focus; a reader
// takes that news for the focus moving there unspoken, and then hears the focus as no
// change. With nothing to select, the edit is told the focus came by other means, so
// that only the focus is told.
class TEmptyEditFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::FocusIn) {
            return false;
        }
        const auto *focus = static_cast<QFocusEvent *>(event);
        const auto *edit = qobject_cast<QLineEdit *>(watched);
        if (!edit || !edit->text().isEmpty() || focus->reason() == Qt::OtherFocusReason) {
            return false;
        }
        QFocusEvent other(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(watched, &other);
        return true;
    }
};

// Runs a call each time the watched control takes the keyboard focus.
class TOnFocusIn : public QObject {
public:
    TOnFocusIn(QObject *parent, std::function<void()> call)
        : QObject(parent), Call(std::move(call)) {}
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::FocusIn) {
            Call();
        }
        return false;
    }

private:
    std::function<void()> Call;
};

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

    lstCurrentPlayers = new TUniformListView(kItemHeight, this);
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

    // Why "Add Name To List" added nothing, when the player could not tell; emptied as
    // the name is changed.
    lblNameStatus = new QLabel(this);
    lblNameStatus->setObjectName(QStringLiteral("lblNameStatus"));
    lblNameStatus->setGeometry(8, 288, 177, 46);
    lblNameStatus->setWordWrap(true);
    lblNameStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(edtNameEntry, &QLineEdit::textChanged, lblNameStatus, &QLabel::clear);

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

    edtNameEntry->installEventFilter(new TEmptyEditFocus(edtNameEntry));
    const auto sayName = [this] {
        // Once for a key that both moves and selects.
        if (!NameToSay) {
            NameToSay = true;
            QMetaObject::invokeMethod(this, &TfrmPlayerEntry::SayCurrentName, Qt::QueuedConnection);
        }
    };
    connect(Selection, &QItemSelectionModel::currentChanged, this, sayName);
    connect(Selection, &QItemSelectionModel::selectionChanged, this, sayName);
    // Coming into the list, the list's own name goes with its current name: the
    // reader speaks only the latter of the two.
    lstCurrentPlayers->installEventFilter(new TOnFocusIn(lstCurrentPlayers, [this, sayName] {
        SpokenName.clear();
        EnteringList = true;
        sayName();
    }));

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

std::vector<bool> TfrmPlayerEntry::SelectionMarks() const {
    std::vector<bool> marks(Names->List().Size(), false);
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

// The names read before a failing record are listed all the same.
void TfrmPlayerEntry::FormCreate() {
    ErrorBox::Guard([this] {
        const TBusyCursor busy;
        TNameList read;
        try {
            LoadPlayerNames(Files, read);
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

void TfrmPlayerEntry::SayToReader(const QString &text) {
    Announce::Say(*this, text);
}

void TfrmPlayerEntry::SayCurrentName() {
    NameToSay = false;
    if (!lstCurrentPlayers || !lstCurrentPlayers->hasFocus()) {
        SpokenName.clear();
        return;
    }
    const QModelIndex current = Selection->currentIndex();
    if (!current.isValid()) {
        return;
    }
    const QString text = Names->data(current, Qt::DisplayRole).toString() +
                         (Selection->isSelected(current) ? QStringLiteral(", selected")
                                                         : QStringLiteral(", not selected"));
    if (text != SpokenName) {
        SpokenName = text;
        SayToReader(EnteringList ? lstCurrentPlayers->accessibleName() + QStringLiteral(", ") + text
                                 : text);
    }
    EnteringList = false;
}

void TfrmPlayerEntry::btnAddToListClick() {
    BuildControls();
    const TBusyCursor busy;
    lblNameStatus->clear();
    // Listed as it is stored, so two names that share their first 30 bytes are one
    // player. An empty name is no player and is never stored.
    const QString typed = edtNameEntry->text();
    const std::string name = NameText::Stored(typed);
    const int listed = name.empty() ? -1 : Names->RowOf(name);
    const bool adds = !name.empty() && listed < 0;
    // The roster is opened whatever was typed: one that cannot be opened is reported,
    // and the list is left as it was. A new name is on disk before it is listed, so the
    // list shows no player the roster does not hold.
    const std::int64_t record =
        AppendPlayer(Files, adds ? std::optional<std::string>(name) : std::nullopt);
    if (name.empty()) {
        if (NameText::FirstCharacterTooLong(typed)) {
            lblNameStatus->setText(kFirstCharacterTooLong);
            SayToReader(kFirstCharacterTooLong);
        } else {
            SayToReader(QStringLiteral("Nothing added: the name box is empty"));
        }
        return;
    }
    // The name is listed already: its row comes into view as the current one, so the
    // player sees why nothing was added. What is selected stays selected.
    if (listed >= 0) {
        const QModelIndex at = Names->index(listed);
        Selection->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        lstCurrentPlayers->scrollTo(at);
        SayToReader(QStringLiteral("%1 is listed already and is now the current name")
                        .arg(Names->data(at, Qt::DisplayRole).toString()));
        return;
    }
    const int row = Names->Append(name);
    edtNameEntry->clear();
    // The new row's record, for "Clear Selected" to find it by.
    if (record >= 0 && record < TNameList::kNoRecord) {
        Names->ListForHints().SetRecord(static_cast<std::size_t>(row),
                                        static_cast<std::uint32_t>(record));
    }
    // What the list shows now, told to a reader, whose focus stays on the button.
    SayToReader(QStringLiteral("%1 added to the list")
                    .arg(Names->data(Names->index(row), Qt::DisplayRole).toString()));
}

void TfrmPlayerEntry::btnClearAllClick() {
    const TBusyCursor busy;
    Names->Clear();
    ClearPlayers(Files);
}

// The selected rows leave the list once the roster is open (before that a failure leaves
// them listed); the names still listed decide which records stay. The rows are taken
// out of the list only once the rebuild has gone through the roster, or failed: the keep
// test reads the list as it stood, with the removed rows marked, which lets it find each
// record's row and know a removed name that also stays listed without comparing names
// across the whole list. Nothing runs in between, so no one sees the difference.
void TfrmPlayerEntry::btnRemoveClick() {
    const TBusyCursor busy;
    std::vector<bool> marks;
    std::optional<TListKeep> keep;
    int current = -1;
    int kept = 0;
    struct TRemoveRows {
        TfrmPlayerEntry &Dialog;
        const std::vector<bool> &Marks;
        const bool &Armed;
        const int &Current;
        const int &Kept;
        ~TRemoveRows() {
            if (!Armed) {
                return;
            }
            Dialog.Names->RemoveMarked(Marks);
            // The current row stays on the name it was on, or on the one after the
            // names removed.
            const int rows = Dialog.Names->rowCount();
            if (Current >= 0 && rows > 0) {
                Dialog.Selection->setCurrentIndex(Dialog.Names->index(std::min(Kept, rows - 1)),
                                                  QItemSelectionModel::NoUpdate);
            }
        }
    };
    bool armed = false;
    const TRemoveRows removeRows{*this, marks, armed, current, kept};
    KeepListedPlayers(Files, [&]() -> TKeepTest {
        marks = SelectionMarks();
        current = Selection->currentIndex().row();
        for (int i = 0; i < current && static_cast<std::size_t>(i) < marks.size(); ++i) {
            kept += marks[static_cast<std::size_t>(i)] ? 0 : 1;
        }
        armed = true;
        keep.emplace(Names->ListForHints(), marks);
        return [&keep](std::int64_t record, std::string_view name, std::int64_t newRecord) {
            return keep->Keeps(record, name, newRecord);
        };
    });
}

void TfrmPlayerEntry::btnDoneClick() {
    std::vector<std::string> picked;
    const std::vector<bool> marks = SelectionMarks();
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (marks[i]) {
            picked.emplace_back(Names->Name(static_cast<int>(i)));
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
