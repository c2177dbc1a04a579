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

// An override cursor of another shape counts as not busy, and so does none at all, for which Qt
// returns null.
bool Busy() {
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

} // namespace

class TestBusyCursor : public QObject, private RosterBytes::TRosterCase {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(BeginCase()); }
    void cleanup() { EndCase(); }

    // Two rows per step, one with a readable roster and one where opening it fails, so five steps
    // give ten rows.
    void overTheRosterSteps_data() {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("fails");
        for (const char *step : {"list loaded at start-up", "Add Name To List", "Clear Selected",
                                 "Clear All", "Scores, Display"}) {
            QTest::addRow("%s", step) << QString::fromLatin1(step) << false;
            QTest::addRow("%s, the roster cannot be opened", step)
                << QString::fromLatin1(step) << true;
        }
    }
    void overTheRosterSteps() {
        QFETCH(QString, step);
        QFETCH(bool, fails);
        RosterBytes::Write({{"Anna", 1}, {"Bert", 2}, {"Cleo", 3}});
        // What the cursor was at each system step while armed, and at the error box.
        bool armed = false;
        int busySteps = 0;
        int idleSteps = 0;
        QList<bool> busyAtBox;
        // The hook sees each step just before its fault is decided, so it samples the cursor in
        // the middle of the work. It captures locals by reference and must not be called once this
        // function has returned.
        RecordFaults::SetHook([&](RecordFaults::TStep s, const std::string &) {
            RecordFaults::TFault fault;
            if (armed) {
                ++(Busy() ? busySteps : idleSteps);
                // Only opening fails; other steps get an empty fault and go on as usual.
                if (fails && s == RecordFaults::TStep::Open) {
                    fault.Errno = EIO;
                }
            }
            return fault;
        });
        // Replaces the hook from BeginCase() and still fills Messages, but also notes the cursor
        // at the moment the box would appear.
        ErrorBox::SetHook([&](const QString &message) {
            Messages << message;
            busyAtBox << Busy();
        });

        std::unique_ptr<TfrmPlayerEntry> players;
        std::unique_ptr<TfrmPlayerScores> scores;
        if (step == "list loaded at start-up") {
            // Armed before construction, because the constructor itself loads the list.
            armed = true;
            players = std::make_unique<TfrmPlayerEntry>();
            armed = false;
        } else if (step == "Scores, Display") {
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
            // The selection serves Clear Selected and the typed name serves Add Name To List; both
            // are set whichever button is clicked.
            list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
            players->findChild<QLineEdit *>(QStringLiteral("edtNameEntry"))
                ->setText(QStringLiteral("Dora"));
            const char *button = step == "Add Name To List" ? "btnAddToList"
                                 : step == "Clear All"      ? "btnClearAll"
                                                            : "btnRemove";
            // Drops messages from the set-up, so the count below covers the click alone.
            Messages.clear();
            armed = true;
            players->findChild<QPushButton *>(QString::fromLatin1(button))->click();
            armed = false;
        }
        RecordFaults::SetHook({});

        // Without this, a step that never reached the record layer would pass with zero idle
        // steps.
        QVERIFY(busySteps > 0);
        QCOMPARE(idleSteps, 0);
        QVERIFY(!Busy());
        // Stricter than Busy(): a leftover override of any shape fails, as when a set lacks its
        // restore.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(Messages.size(), fails ? 1 : 0);
        // A failing step must give exactly one entry, false: one box, shown with the busy cursor
        // already gone.
        QCOMPARE(busyAtBox, fails ? QList<bool>{false} : QList<bool>{});
    }
};

QTEST_MAIN(TestBusyCursor)
#include "tst_busycursor.moc"
