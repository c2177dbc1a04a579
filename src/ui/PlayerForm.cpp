// Quintaro - a dice game. MIT licence, see LICENSE.
#include "PlayerForm.h"
#include "DialogLook.h"
#include "ErrorBox.h"
#include "Random.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstddef>
#include <initializer_list>

std::vector<std::string> SelectedPlayers;

namespace {

constexpr std::size_t kNameLength = 30;
constexpr int kItemHeight = 13;
constexpr int kNameRole = Qt::UserRole;

// Names are stored one byte a character in ISO 8859-1. A character outside it becomes
// "?": one "?" per character, so a character outside the 16-bit range (two UTF-16 code
// units) is not counted twice.
std::string ToNameBytes(const QString &text) {
    std::string bytes;
    for (const char32_t c : text.toUcs4()) {
        bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return bytes;
}

QString FromNameBytes(const std::string &bytes) {
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ItemBytes(const QListWidgetItem *item) {
    const QByteArray bytes = item->data(kNameRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The list's rows are 13 pixels high whatever the font would ask for.
class TFixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kItemHeight);
        return size;
    }
};

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &caption,
                        const QRect &place) {
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // No button reacts to Enter: a name typed and confirmed with Enter is not added.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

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

TfrmPlayerEntry::TfrmPlayerEntry(QWidget *parent) : QDialog(parent, DialogLook::kFixedDialogFlags) {
    DialogLook::SetUp(*this, QStringLiteral("frmPlayerEntry"), QStringLiteral("Players"), 190, 381);
    move(269, 397);

    edtNameEntry = new QLineEdit(this);
    edtNameEntry->setObjectName(QStringLiteral("edtNameEntry"));
    edtNameEntry->setGeometry(8, 9, 177, 21);
    edtNameEntry->setToolTip(QStringLiteral("Enter new players names here."));

    btnAddToList =
        MakeButton(this, "btnAddToList", QStringLiteral("Add Name To List"), {8, 33, 113, 18});
    btnAddToList->setToolTip(QStringLiteral("Click here to add above name to list."));

    const QLabel *Label1 =
        DialogLook::BlueLabel(this, QStringLiteral("Player Selection List"), {8, 54, 143, 16}, 13);

    lstCurrentPlayers = new QListWidget(this);
    lstCurrentPlayers->setObjectName(QStringLiteral("lstCurrentPlayers"));
    lstCurrentPlayers->setGeometry(8, 74, 177, 178);
    lstCurrentPlayers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstCurrentPlayers->setUniformItemSizes(true);
    lstCurrentPlayers->setItemDelegate(new TFixedRowDelegate(lstCurrentPlayers));
    lstCurrentPlayers->setToolTip(QStringLiteral("Select players by Ctrl - Click "));

    btnClearAll = MakeButton(this, "btnClearAll", QStringLiteral("Clear All"), {8, 266, 75, 18});
    btnClearAll->setToolTip(QStringLiteral("Deletes All Names and High Scores!"));
    btnRemove = MakeButton(this, "btnRemove", QStringLiteral("Clear Selected"), {104, 266, 81, 18});
    btnRemove->setToolTip(QStringLiteral("Delete Selected Names and Scores!"));
    btnDone = MakeButton(this, "btnDone", QStringLiteral("Done"), {51, 338, 75, 26});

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

    connect(btnAddToList, &QPushButton::clicked, this, &TfrmPlayerEntry::btnAddToListClick);
    connect(btnClearAll, &QPushButton::clicked, this, &TfrmPlayerEntry::btnClearAllClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmPlayerEntry::btnRemoveClick);
    connect(btnDone, &QPushButton::clicked, this, &TfrmPlayerEntry::btnDoneClick);

    FormCreate();
}

TfrmPlayerEntry::~TfrmPlayerEntry() = default;

void TfrmPlayerEntry::FormCreate() {
    ErrorBox::Guard([this] {
        LoadPlayerNames(Files, [this](const std::string &name) {
            auto *item = new QListWidgetItem(FromNameBytes(name), lstCurrentPlayers);
            item->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
        });
    });
}

void TfrmPlayerEntry::FormActivate() {
    ErrorBox::Guard([this] { OpenPlayerFile(Files); });
}

void TfrmPlayerEntry::btnAddToListClick() {
    ErrorBox::Guard([this] {
        AppendPlayer(Files, [this]() -> std::optional<std::string> {
            const std::string name = ToNameBytes(edtNameEntry->text());
            if (name.empty()) {
                return std::nullopt;
            }
            for (int i = 0; i < lstCurrentPlayers->count(); ++i) {
                if (ItemBytes(lstCurrentPlayers->item(i)) == name) {
                    return std::nullopt;
                }
            }
            // Listed whole; the roster keeps the first 30 bytes.
            auto *item = new QListWidgetItem(FromNameBytes(name), lstCurrentPlayers);
            item->setData(kNameRole, QByteArray(name.data(), static_cast<qsizetype>(name.size())));
            edtNameEntry->clear();
            return name;
        });
    });
}

void TfrmPlayerEntry::btnClearAllClick() {
    ErrorBox::Guard([this] {
        lstCurrentPlayers->clear();
        ClearPlayers(Files);
    });
}

void TfrmPlayerEntry::btnRemoveClick() {
    ErrorBox::Guard([this] {
        KeepListedPlayers(Files, [this] {
            for (QListWidgetItem *item : lstCurrentPlayers->selectedItems()) {
                delete item;
            }
            std::vector<std::string> listed;
            listed.reserve(static_cast<std::size_t>(lstCurrentPlayers->count()));
            for (int i = 0; i < lstCurrentPlayers->count(); ++i) {
                listed.push_back(ItemBytes(lstCurrentPlayers->item(i)));
            }
            return listed;
        });
    });
}

void TfrmPlayerEntry::btnDoneClick() {
    std::vector<std::string> picked;
    for (int i = 0; i < lstCurrentPlayers->count(); ++i) {
        const QListWidgetItem *item = lstCurrentPlayers->item(i);
        if (item->isSelected()) {
            picked.push_back(ItemBytes(item).substr(0, kNameLength));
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
// opened would bring the box up again each time it is closed.
bool TfrmPlayerEntry::event(QEvent *e) {
    switch (e->type()) {
    case QEvent::Show:
        ReturningToSelf = false;
        break;
    case QEvent::WindowDeactivate:
        if (const QWidget *next = QApplication::activeWindow()) {
            ReturningToSelf = OpenedOver(next, this);
        }
        break;
    case QEvent::WindowActivate:
        if (ReturningToSelf) {
            ReturningToSelf = false;
        } else {
            FormActivate();
        }
        break;
    default:
        break;
    }
    return QDialog::event(e);
}

// No button is the cancel button: Escape leaves the dialog open. The close box still
// closes it, without taking a selection.
void TfrmPlayerEntry::keyPressEvent(QKeyEvent *e) {
    if (e->matches(QKeySequence::Cancel)) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void PlayerFormFinalize() {
    SelectedPlayers.clear();
}
