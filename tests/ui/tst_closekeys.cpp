// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The fixed dialogs that have a close box (Players, Player Scores, About) close from the
// keyboard as their close box closes them, with the desktop's key for closing a window,
// so that a desktop whose frames offer no close key does not trap the player; Escape
// still leaves each of them open.
#include "About.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RosterBytes.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

enum class TDialog { Players, Scores, About };

// One key press with its modifiers, as QTest sends it.
struct TKey {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
};

TKey KeyOf(const QKeySequence &sequence) {
    const QKeyCombination combination = sequence[0];
    return {combination.key(), combination.keyboardModifiers()};
}

std::unique_ptr<TFixedDialog> Make(TDialog which) {
    switch (which) {
    case TDialog::Players:
        return std::make_unique<TfrmPlayerEntry>();
    case TDialog::Scores:
        return std::make_unique<TfrmPlayerScores>();
    case TDialog::About:
        break;
    }
    return std::make_unique<TfrmAboutQuintaro>();
}

} // namespace

Q_DECLARE_METATYPE(TDialog)

class TestCloseKeys : public QObject, private RosterBytes::TRosterCase {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(BeginCase()); }
    void cleanup() { EndCase(); }

    void closeKeysCloseAndEscapeDoesNot_data();
    void closeKeysCloseAndEscapeDoesNot();
};

void TestCloseKeys::closeKeysCloseAndEscapeDoesNot_data() {
    QTest::addColumn<TDialog>("dialog");
    QTest::addColumn<QString>("focus"); // the control that has the keyboard; "" as shown
    QTest::addColumn<QKeySequence>("key");
    QTest::addColumn<bool>("closes");
    const struct {
        const char *Name;
        TDialog Dialog;
        const char *Focus;
    } dialogs[] = {
        {"Players", TDialog::Players, ""},
        // A line edit takes many control keys for itself; the close keys are not among them.
        {"Players, in the name box", TDialog::Players, "edtNameEntry"},
        {"Players, in the list", TDialog::Players, "lstCurrentPlayers"},
        {"Player Scores", TDialog::Scores, ""},
        {"About", TDialog::About, ""},
    };
    // The platform's keys for closing a window (Ctrl+W, Ctrl+F4 on Linux desktops).
    QList<QKeySequence> closing = QKeySequence::keyBindings(QKeySequence::Close);
    QVERIFY(!closing.isEmpty());
    for (const auto &d : dialogs) {
        for (const QKeySequence &key : closing) {
            QTest::addRow("%s: %s", d.Name, qPrintable(key.toString()))
                << d.Dialog << QString::fromLatin1(d.Focus) << key << true;
        }
        QTest::addRow("%s: Alt+F4", d.Name) << d.Dialog << QString::fromLatin1(d.Focus)
                                            << QKeySequence(Qt::ALT | Qt::Key_F4) << true;
        QTest::addRow("%s: Escape", d.Name)
            << d.Dialog << QString::fromLatin1(d.Focus) << QKeySequence(Qt::Key_Escape) << false;
    }
}

void TestCloseKeys::closeKeysCloseAndEscapeDoesNot() {
    QFETCH(TDialog, dialog);
    QFETCH(QString, focus);
    QFETCH(QKeySequence, key);
    QFETCH(bool, closes);
    const std::unique_ptr<TFixedDialog> dlg = Make(dialog);
    QPointer<TFixedDialog> guard(dlg.get());
    // Shown twice: the key works at every showing, not once.
    for (int showing = 1; showing <= 2; ++showing) {
        bool pressed = false;
        bool closedByKey = false;
        QTimer::singleShot(0, dlg.get(), [&] {
            if (QTest::qWaitForWindowActive(dlg.get())) {
                QWidget *target = QApplication::focusWidget();
                if (!focus.isEmpty()) {
                    target = dlg->findChild<QWidget *>(focus);
                    if (target) {
                        target->setFocus(Qt::TabFocusReason);
                    }
                }
                if (target && target->window() == dlg.get()) {
                    // The key is handled while it is sent, as the close box's click is.
                    const TKey press = KeyOf(key);
                    QTest::keyClick(target, press.Key, press.Modifiers);
                    pressed = true;
                    closedByKey = !dlg->isVisible();
                }
            }
            if (dlg->isVisible()) {
                dlg->done(QDialog::Rejected);
            }
        });
        dlg->exec();
        QVERIFY2(pressed, qPrintable(QStringLiteral("showing %1: the dialog never had the "
                                                    "keyboard")
                                         .arg(showing)));
        QVERIFY(guard);
        QCOMPARE(closedByKey, closes);
        // Closed as the close box closes it: rejected, and no game is set up.
        QCOMPARE(dlg->result(), int(QDialog::Rejected));
    }
}

QTEST_MAIN(TestCloseKeys)
#include "tst_closekeys.moc"
