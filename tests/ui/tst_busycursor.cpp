// Quintaro - a dice game. MIT licence, see LICENSE.
// The busy cursor over the roster's steps: set while the step works on the roster (seen
// at every system step the record layer makes), restored when it ends, and restored
// before the error box of a step that fails comes up.

#include "PlayerForm.h"
#include "PlayerScores.h"
#include "RecordFile.h"
#include "RosterBytes.h"

#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <memory>

namespace {

// Qt keeps override cursors on a stack and overrideCursor() gives the top one, or null when none
// is set, so both no override and an override of another shape count as not busy.
bool Busy() {
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

// The roster's steps as the player meets them.
enum class TRosterStep { StartUp, AddName, ClearSelected, ClearAll, ScoresDisplay };

// The Players dialog's button for each of its steps.
QString ButtonOf(TRosterStep step) {
    // Start-up and the scores display have no button here and fall through to the empty string;
    // the test drives those two by building or showing a form instead.
    switch (step) {
    case TRosterStep::AddName:
        return QStringLiteral("btnAddToList");
    case TRosterStep::ClearAll:
        return QStringLiteral("btnClearAll");
    case TRosterStep::ClearSelected:
        return QStringLiteral("btnRemove");
    case TRosterStep::StartUp:
    case TRosterStep::ScoresDisplay:
        break;
    }
    return {};
}

} // namespace

// QTest carries column values in a QVariant, so the enum must be a known metatype before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(TRosterStep)

class TestBusyCursor : public QObject, private RosterBytes::TRosterCase {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(BeginCase()); }
    void cleanup() { EndCase(); }

    void overTheRosterSteps_data() {
        QTest::addColumn<TRosterStep>("step");
        QTest::addColumn<bool>("fails");
        using S = TRosterStep;
        const std::pair<S, const char *> steps[] = {{S::StartUp, "list loaded at start-up"},
                                                    {S::AddName, "Add Name To List"},
                                                    {S::ClearSelected, "Clear Selected"},
                                                    {S::ClearAll, "Clear All"},
                                                    {S::ScoresDisplay, "Scores, Display"}};
        // Each step gives two rows, one that succeeds and one whose opening of the roster fails,
        // so the five steps make ten rows.
        for (const auto &[step, name] : steps) {
            QTest::addRow("%s", name) << step << false;
            QTest::addRow("%s, the roster cannot be opened", name) << step << true;
        }
    }
    void overTheRosterSteps() {
        QFETCH(TRosterStep, step);
        QFETCH(bool, fails);
        // The file must be there before a form is built, since the start-up case measures the
        // loading done during construction.
        RosterBytes::Write({{"Anna", 1}, {"Bert", 2}, {"Cleo", 3}});
        // What the cursor was at each system step while armed, and at the error box.
        bool armed = false;
        int busySteps = 0;
        int idleSteps = 0;
        QList<bool> busyAtBox;
        // The hook runs at each system step of the record layer and samples the cursor there;
        // while not armed it neither counts nor injects a fault, so preparation does not affect
        // the result.
        RecordFaults::SetHook([&](RecordFaults::TStep s, const std::string &) {
            RecordFaults::TFault fault;
            if (armed) {
                ++(Busy() ? busySteps : idleSteps);
                if (fails && s == RecordFaults::TStep::Open) {
                    fault.Errno = EIO;
                }
            }
            return fault;
        });
        // This replaces the hook set by BeginCase, so it must go on filling Messages itself.
        ErrorBox::SetHook([&](const QString &message) {
            Messages << message;
            busyAtBox << Busy();
        });

        std::unique_ptr<TfrmPlayerEntry> players;
        std::unique_ptr<TfrmPlayerScores> scores;
        if (step == TRosterStep::StartUp) {
            armed = true;
            players = std::make_unique<TfrmPlayerEntry>();
            armed = false;
        } else if (step == TRosterStep::ScoresDisplay) {
            // Built before arming, so that only the work done by show() is counted.
            scores = std::make_unique<TfrmPlayerScores>();
            armed = true;
            scores->show();
            armed = false;
            scores->hide();
        } else {
            players = std::make_unique<TfrmPlayerEntry>();
            players->show();
            QVERIFY(QTest::qWaitForWindowExposed(players.get()));
            auto *list = players->findChild<QListView *>(QStringLiteral("lstCurrentPlayers"));
            // Both inputs are prepared whichever button follows: the selected second row serves
            // Clear Selected, the typed name serves Add Name To List.
            list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
            players->findChild<QLineEdit *>(QStringLiteral("edtNameEntry"))
                ->setText(QStringLiteral("Dora"));
            Messages.clear();
            armed = true;
            // click() runs the connected handlers before it returns, so arming just around it
            // covers the step.
            players->findChild<QPushButton *>(ButtonOf(step))->click();
            armed = false;
        }
        RecordFaults::SetHook({});

        // Without this, a step that never reached the record layer would pass with zero idle
        // steps.
        QVERIFY(busySteps > 0);
        QCOMPARE(idleSteps, 0);
        QVERIFY(!Busy());
        // Stricter than the line before: an override of any shape left on the stack fails here.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(Messages.size(), fails ? 1 : 0);
        // A failing step must give exactly one box, with the wait cursor already gone when it came
        // up; a succeeding one gives an empty list.
        QCOMPARE(busyAtBox, fails ? QList<bool>{false} : QList<bool>{});
    }
};

QTEST_MAIN(TestBusyCursor)
#include "tst_busycursor.moc"
