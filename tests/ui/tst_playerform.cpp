// Quintaro - a dice game. MIT licence, see LICENSE.
#include "ControlTable.h"
#include "Controls.h"
#include "ErrorBox.h"
#include "Models.h"
#include "NameText.h"
#include "PlayerForm.h"
#include "PlayerScores.h"
#include "Random.h"
#include "RecordFile.h"
#include "RosterBytes.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <cerrno>

using RosterBytes::Rec;
using Recs = std::vector<Rec>;
using Names = std::vector<std::string>;
Q_DECLARE_METATYPE(Recs)
Q_DECLARE_METATYPE(Names)

namespace QTest {
template <> char *toString(const Names &names) {
    QStringList parts;
    for (const std::string &n : names) {
        parts << QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size()));
    }
    return toString(parts.join(QLatin1Char('|')));
}
template <> char *toString(const Recs &recs) {
    QStringList parts;
    for (const auto &[n, score] : recs) {
        parts << QString::fromLatin1(n.data(), static_cast<qsizetype>(n.size())) +
                     QLatin1Char('=') + QString::number(score);
    }
    return toString(parts.join(QLatin1Char('|')));
}
} // namespace QTest

namespace {

const std::string kLong35 = "abcdefghijklmnopqrstuvwxyz012345678";
const std::string kLong30 = kLong35.substr(0, 30);

QListView *List(TfrmPlayerEntry &dlg) {
    return Controls::Find<QListView>(dlg, QStringLiteral("lstCurrentPlayers"));
}
QLineEdit *Edit(TfrmPlayerEntry &dlg) {
    return Controls::Find<QLineEdit>(dlg, QStringLiteral("edtNameEntry"));
}
QPushButton *Button(TfrmPlayerEntry &dlg, const char *name) {
    return Controls::Find<QPushButton>(dlg, QLatin1String(name));
}

// The names as the list shows them, read from the dialog's list model, so that it works
// before the dialog has first been shown too. Checks that the view shows the same.
QStringList Listed(TfrmPlayerEntry &dlg) {
    QStringList names;
    for (const std::string &n : Models::ListedNames(dlg)) {
        names << NameText::Shown(n);
    }
    if (QListView *list = List(dlg)) {
        QStringList shown;
        for (int i = 0; i < list->model()->rowCount(); ++i) {
            shown << list->model()->index(i, 0).data().toString();
        }
        if (shown != names) {
            return QStringList{QStringLiteral("view shows: ") + shown.join(QLatin1Char('|'))};
        }
    }
    return names;
}

void ClickRow(TfrmPlayerEntry &dlg, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QListView *list = List(dlg);
    const QModelIndex index = list->model()->index(row, 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, list->visualRect(index).center());
}

// The first click selects one name alone, every further one adds with Ctrl.
void PickRows(TfrmPlayerEntry &dlg, const QList<int> &rows) {
    for (int i = 0; i < rows.size(); ++i) {
        ClickRow(dlg, rows[i], i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
}

void Click(TfrmPlayerEntry &dlg, const char *button) {
    QTest::mouseClick(Button(dlg, button), Qt::LeftButton);
}

std::vector<std::int32_t> Draws() {
    std::vector<std::int32_t> draws;
    for (int i = 0; i < 5; ++i) {
        draws.push_back(Random::Below(1000000));
    }
    return draws;
}

Recs Zeroed(const Names &names) {
    Recs recs;
    for (const std::string &n : names) {
        recs.emplace_back(n, 0);
    }
    return recs;
}

const Recs kFive{{"Anna", 10}, {"Bert", 20}, {"Cleo", 30}, {"Dora", 40}, {"Emil", 50}};

} // namespace

// The player selection dialog driven through its real widgets, against a roster file in
// a fresh directory for each case.
class TestPlayerForm : public QObject, private RosterBytes::TRosterCase {
    Q_OBJECT

    // Shows the dialog and waits until it is the active window, as New Game leaves it.
    static bool ShowActive(TfrmPlayerEntry &dlg) {
        dlg.show();
        return QTest::qWaitForWindowActive(&dlg);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(BeginCase());
        SelectedPlayers.clear();
    }
    void cleanup() {
        SelectedPlayers.clear();
        EndCase();
    }

    void startUp_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<Recs>("roster");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no roster: created empty") << false << Recs{} << QStringList{};
        QTest::newRow("empty roster") << true << Recs{} << QStringList{};
        QTest::newRow("file order, bytes shown as latin-1")
            << true << Recs{{"Zo\xEB", 5}, {"al", 0}, {"Al ", 7}}
            << QStringList{QString::fromUtf8("Zoë"), "al", "Al "};
    }
    void startUp() {
        QFETCH(bool, present);
        QFETCH(Recs, roster);
        QFETCH(QStringList, listed);
        if (present) {
            RosterBytes::Write(roster);
        }
        TfrmPlayerEntry dlg; // the constructor lists the roster
        QCOMPARE(Listed(dlg), listed);
        bool exists = false;
        QCOMPARE(RosterBytes::Read(&exists), roster);
        QVERIFY(exists);
        QCOMPARE(Messages, QStringList{});
        // Its controls wait for the first showing; the list then shows the same.
        QVERIFY(dlg.findChildren<QWidget *>().isEmpty());
        dlg.show();
        QVERIFY(List(dlg));
        QCOMPARE(Listed(dlg), listed);
    }

    // A record that cannot be read at start-up: the names before it stay listed, the
    // error is shown, and the dialog is made all the same. The roster holds more
    // players than one read takes in, and the second read fails.
    void startUpReadError() {
        Recs roster;
        QStringList firstRead;
        for (std::size_t i = 0; i < kDefaultBufferRecords + 3; ++i) {
            roster.emplace_back("P" + std::to_string(i), 0);
            if (i < kDefaultBufferRecords) {
                firstRead << QStringLiteral("P%1").arg(i);
            }
        }
        RosterBytes::Write(roster);
        FailRead(2, EIO);
        TfrmPlayerEntry dlg;
        QCOMPARE(Listed(dlg), firstRead);
        QCOMPARE(Messages, QStringList{QStringLiteral("I/O error 1005")});
        // Still usable: the next addition goes to the end of the roster.
        dlg.show();
        Edit(dlg)->setText(QStringLiteral("Fritz"));
        Click(dlg, "btnAddToList");
        QCOMPARE(Listed(dlg), firstRead + QStringList{QStringLiteral("Fritz")});
        QCOMPARE(RosterBytes::Read().back(), (Rec{"Fritz", 0}));
    }

    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("tip");
        for (const ControlTable::TControl &c : ControlTable::All()) {
            if (c.Window == ControlTable::TWindow::Players && c.Tip) {
                QTest::newRow(c.Name)
                    << QString::fromLatin1(c.Name) << c.Place << QString::fromLatin1(c.Tip);
            }
        }
    }
    void layout() {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QFETCH(QString, tip);
        TfrmPlayerEntry dlg;
        dlg.show();
        auto *control = Controls::Find<QWidget>(dlg, name);
        QVERIFY(control);
        QCOMPARE(control->geometry(), place);
        QCOMPARE(control->toolTip(), tip);
        if (auto *button = qobject_cast<QPushButton *>(control)) {
            // No default button: Enter anywhere in the dialog clicks nothing.
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
        }
    }

    void frameAndTabOrder() {
        TfrmPlayerEntry dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Players"));
        QCOMPARE(dlg.minimumSize(), QSize(190, 381));
        QCOMPARE(dlg.maximumSize(), QSize(190, 381));
        QCOMPARE(dlg.pos(), QPoint(269, 397));
        QVERIFY(!(dlg.windowFlags() & Qt::WindowContextHelpButtonHint));
        QVERIFY(!dlg.windowIcon().isNull());
        QCOMPARE(dlg.palette().color(QPalette::Window), QColor(166, 202, 240));
        auto *label = Controls::Find<QLabel>(dlg, QStringLiteral("Label1"));
        QCOMPARE(label->text(), QStringLiteral("Player Selection List"));
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QVERIFY(label->font().bold());
        QCOMPARE(List(dlg)->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(ShowActive(dlg));
        QCOMPARE(QApplication::focusWidget(), Button(dlg, "btnDone"));
        QStringList order;
        QWidget *w = Button(dlg, "btnDone");
        for (int i = 0; i < 6; ++i) {
            order << w->objectName();
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
        }
        QCOMPARE(order, (QStringList{"btnDone", "lstCurrentPlayers", "edtNameEntry", "btnClearAll",
                                     "btnRemove", "btnAddToList"}));
        QCOMPARE(w, Button(dlg, "btnDone"));

        Edit(dlg)->setText(QStringLiteral("probe"));
        Click(dlg, "btnAddToList");
        QCOMPARE(List(dlg)->sizeHintForRow(0), 13);
    }

    // A focused button shows a mark a player sees at a glance: a good share of its
    // pixels differ from the same button without the focus.
    void focusMarkIsClear_data() {
        QTest::addColumn<QString>("button");
        for (const char *name : {"btnAddToList", "btnClearAll", "btnRemove", "btnDone"}) {
            QTest::newRow(name) << name;
        }
    }
    void focusMarkIsClear() {
        QFETCH(QString, button);
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        auto *target = Controls::Find<QPushButton>(dlg, button);
        QVERIFY(target);
        Edit(dlg)->setFocus();
        QVERIFY(!target->hasFocus());
        const QImage plain = target->grab().toImage();
        target->setFocus();
        QVERIFY(target->hasFocus());
        const QImage marked = target->grab().toImage();
        QCOMPARE(marked.size(), plain.size());
        int differ = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                differ += plain.pixel(x, y) != marked.pixel(x, y) ? 1 : 0;
            }
        }
        // A two-pixel frame inside the edge of a button 18 pixels high changes well over
        // a tenth of it; a thin dotted line would not.
        QVERIFY2(differ * 10 > plain.width() * plain.height(),
                 qPrintable(QStringLiteral("%1 of %2 pixels differ")
                                .arg(differ)
                                .arg(plain.width() * plain.height())));
    }

    void addName_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<Names>("stored");
        QTest::addColumn<QString>("left");
        const QStringList anna{"Anna"};
        QTest::newRow("empty") << "" << anna << Names{"Anna"} << "";
        QTest::newRow("already listed") << "Anna" << anna << Names{"Anna"} << "Anna";
        QTest::newRow("differs in case")
            << "anna" << QStringList{"Anna", "anna"} << Names{"Anna", "anna"} << "";
        QTest::newRow("trailing blank")
            << "Anna " << QStringList{"Anna", "Anna "} << Names{"Anna", "Anna "} << "";
        QTest::newRow("blanks only")
            << "   " << QStringList{"Anna", "   "} << Names{"Anna", "   "} << "";
        QTest::newRow("35 listed and stored as 30")
            << QString::fromStdString(kLong35)
            << QStringList{"Anna", QString::fromStdString(kLong30)} << Names{"Anna", kLong30} << "";
        // Beyond ISO 8859-1 the whole name is UTF-8: "ë" takes two bytes then.
        QTest::newRow("outside latin-1")
            << QString::fromUtf8("Zoë\u2603\U0001F600")
            << QStringList{"Anna", QString::fromUtf8("Zoë\u2603\U0001F600")}
            << Names{"Anna", "Zo\xC3\xAB\xE2\x98\x83\xF0\x9F\x98\x80"} << "";
    }
    void addName() {
        QFETCH(QString, typed);
        QFETCH(QStringList, listed);
        QFETCH(Names, stored);
        QFETCH(QString, left);
        RosterBytes::Write({{"Anna", 0}});
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        Edit(dlg)->setText(typed);
        Click(dlg, "btnAddToList");
        QCOMPARE(Listed(dlg), listed);
        QCOMPARE(RosterBytes::Read(), Zeroed(stored));
        QCOMPARE(Edit(dlg)->text(), left);
        QCOMPARE(Messages, QStringList{});
    }

    // Names in any script: each typed (or pasted) in turn and added. The roster holds
    // each as its stored bytes, the list shows it as text, and so do a dialog and a
    // high-score table made afresh on the same folder, as at the next start.
    void namesInAnyScript_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QByteArrayList>("stored");
        QTest::addColumn<QStringList>("listed");
        const auto hex = [](const char *h) { return QByteArray::fromHex(h); };
        const auto utf8 = [](const char *text) { return QByteArray(text); };
        const QString cyrillicCut = QString::fromUtf8("Константинополь");
        const QString spacedCut = QString::fromUtf8("Ян Константиноп");
        const QString withMark = QString::fromUtf8("Ж") + QString(25, QLatin1Char('x'));
        const QString e20 = QString(20, QChar(0xEB));
        QTest::newRow("Cyrillic and Greek, equal length")
            << QStringList{QString::fromUtf8("Дмитрий"), QString::fromUtf8("Николай"),
                           QString::fromUtf8("Γιώργος")}
            << QByteArrayList{hex("d094d0bcd0b8d182d180d0b8d0b9"),
                              hex("d09dd0b8d0bad0bed0bbd0b0d0b9"),
                              hex("ce93ceb9cf8ecf81ceb3cebfcf82")}
            << QStringList{QString::fromUtf8("Дмитрий"), QString::fromUtf8("Николай"),
                           QString::fromUtf8("Γιώργος")};
        QTest::newRow("CJK") << QStringList{QString::fromUtf8("王小明"),
                                            QString::fromUtf8("李小红")}
                             << QByteArrayList{hex("e78e8be5b08fe6988e"), hex("e69d8ee5b08fe7baa2")}
                             << QStringList{QString::fromUtf8("王小明"),
                                            QString::fromUtf8("李小红")};
        QTest::newRow("emoji") << QStringList{QString::fromUtf8("Sam😀"), QString::fromUtf8("Sam🎲")}
                               << QByteArrayList{hex("53616df09f9880"), hex("53616df09f8eb2")}
                               << QStringList{QString::fromUtf8("Sam😀"), QString::fromUtf8("Sam🎲")};
        // The decomposed and the precomposed letter are one player, stored once, precomposed.
        QTest::newRow("decomposed accent")
            << QStringList{QString::fromUtf8("Zoe\u0308"), QString::fromUtf8("Zoë")}
            << QByteArrayList{hex("5a6feb")} << QStringList{QString::fromUtf8("Zoë")};
        QTest::newRow("40 bytes of Cyrillic cut at 30")
            << QStringList{QString::fromUtf8("Константинопольского")}
            << QByteArrayList{utf8("Константинополь")} << QStringList{cyrillicCut};
        // The 30th byte is the first half of a letter: the letter goes whole.
        QTest::newRow("Cyrillic cut before a split letter")
            << QStringList{QString::fromUtf8("Ян Константинопольский")}
            << QByteArrayList{utf8("Ян Константиноп")} << QStringList{spacedCut};
        // "Д" with a combining acute is one letter of 4 bytes; 3 of them would fit.
        QTest::newRow("letter and its mark kept together")
            << QStringList{withMark + QString::fromUtf8("Д\u0301")}
            << QByteArrayList{withMark.toUtf8()} << QStringList{withMark};
        QTest::newRow("emoji cut whole")
            << QStringList{QString::fromUtf8("😀😀😀😀😀😀😀😀")} << QByteArrayList{utf8("😀😀😀😀😀😀😀")}
            << QStringList{QString::fromUtf8("😀😀😀😀😀😀😀")};
        // Cut before its Cyrillic letter the name is all ISO 8859-1, stored as such: the
        // same player as the name typed without it.
        QTest::newRow("latin-1 start, Cyrillic beyond the cut")
            << QStringList{e20 + QString::fromUtf8("Д"), e20}
            << QByteArrayList{QByteArray(20, '\xEB')} << QStringList{e20};
        QTest::newRow("pasted tab and line break dropped")
            << QStringList{QStringLiteral("Ann\tMarie\r\n"), QStringLiteral("\t\r\n")}
            << QByteArrayList{"AnnMarie"} << QStringList{"AnnMarie"};
        QTest::newRow("delete and C1 controls dropped")
            << QStringList{QString::fromUtf8("Bo\x7F"
                                             "b\u0085\u009F")}
            << QByteArrayList{"Bob"} << QStringList{"Bob"};
        QTest::newRow("latin-1 keeps its bytes")
            << QStringList{QString::fromUtf8("Jürgen")} << QByteArrayList{hex("4afc7267656e")}
            << QStringList{QString::fromUtf8("Jürgen")};
        // "Ã©" in ISO 8859-1 is C3 A9, which reads as UTF-8 "é": such a name is UTF-8.
        QTest::newRow("latin-1 that would read as UTF-8 is stored as UTF-8")
            << QStringList{QString::fromUtf8("RenÃ©e"), QString::fromUtf8("Renée")}
            << QByteArrayList{hex("52656ec383c2a965"), hex("52656ee965")}
            << QStringList{QString::fromUtf8("RenÃ©e"), QString::fromUtf8("Renée")};
        QTest::newRow("a capital before a no-break space")
            << QStringList{QString::fromUtf8("RENÉ\u00A0DUPONT")}
            << QByteArrayList{hex("52454ec389c2a04455504f4e54")}
            << QStringList{QString::fromUtf8("RENÉ\u00A0DUPONT")};
        QTest::newRow("latin-1 in the form of three- and four-byte sequences")
            << QStringList{QString::fromUtf8("àª«"), QString::fromUtf8("ð°°°")}
            << QByteArrayList{hex("c3a0c2aac2ab"), hex("c3b0c2b0c2b0c2b0")}
            << QStringList{QString::fromUtf8("àª«"), QString::fromUtf8("ð°°°")};
        // Cut before its last "©", the name ends in a lead byte, no UTF-8, and fits as ISO
        // 8859-1; each longer start that fits would read as UTF-8.
        const QString pairs = QString::fromUtf8("Ã©").repeated(15);
        QTest::newRow("latin-1 that would read as UTF-8, cut where it no longer would")
            << QStringList{pairs} << QByteArrayList{QByteArray("\xC3\xA9").repeated(14) + "\xC3"}
            << QStringList{pairs.left(29)};
        QTest::newRow("invisible characters dropped")
            << QStringList{"Bob", QString::fromUtf8("Bob\u200B"), QString::fromUtf8("\u200B"),
                           QString::fromUtf8("B\u00ADob"),
                           QString::fromUtf8("\u2060Bo\uFEFFb\u2061\u2062\u2063\u2064")}
            << QByteArrayList{"Bob"} << QStringList{"Bob"};
        QTest::newRow("NUL bytes or invisible characters alone are no name")
            << QStringList{"Al", QString(3, QChar(0)),
                           QString::fromUtf8("\u200B\u2060\uFEFF\u00AD")}
            << QByteArrayList{"Al"} << QStringList{"Al"};
        QTest::newRow("joiners kept")
            << QStringList{QString::fromUtf8("می\u200Cخواهم"), QString::fromUtf8("👩\u200D💻")}
            << QByteArrayList{hex("d985db8ce2808cd8aed988d8a7d987d985"),
                              hex("f09f91a9e2808df09f92bb")}
            << QStringList{QString::fromUtf8("می\u200Cخواهم"), QString::fromUtf8("👩\u200D💻")};
    }
    void namesInAnyScript() {
        QFETCH(QStringList, typed);
        QFETCH(QByteArrayList, stored);
        QFETCH(QStringList, listed);
        const auto hexOf = [](const QByteArrayList &names) {
            QStringList hex;
            for (const QByteArray &name : names) {
                hex << QString::fromLatin1(name.toHex(' '));
            }
            return hex;
        };
        const auto roster = [] {
            QByteArrayList names;
            for (const Rec &r : RosterBytes::Read()) {
                names << QByteArray(r.first.data(), static_cast<qsizetype>(r.first.size()));
                if (r.second != 0) {
                    names << "a high score";
                }
            }
            return names;
        };
        {
            TfrmPlayerEntry dlg;
            QVERIFY(ShowActive(dlg));
            for (const QString &name : typed) {
                Edit(dlg)->setText(name);
                Click(dlg, "btnAddToList");
            }
            QCOMPARE(hexOf(roster()), hexOf(stored));
            QCOMPARE(Listed(dlg), listed);
        }
        TfrmPlayerEntry again;
        QCOMPARE(Listed(again), listed);
        TfrmPlayerScores scores;
        QStringList table;
        QStringList highs;
        // The table holds its rows while it is shown.
        QTimer::singleShot(0, [&] {
            const QList<QStringList> rows = Models::TableRows(scores);
            for (int r = 1; r < rows.size(); ++r) {
                table << rows[r][0];
                highs << rows[r][1];
            }
            scores.close();
        });
        scores.exec();
        QCOMPARE(table, listed);
        QCOMPARE(highs, QStringList(listed.size(), QStringLiteral("0")));
        QCOMPARE(Messages, QStringList{});
    }

    // What is typed is what is listed, then and at the next start, for every name in ISO
    // 8859-1 whose bytes would be well-formed UTF-8 of two bytes: each lead byte C0 to DF
    // (a row each) before each byte A0 to BF. The soft hyphen, AD, is left out: it is
    // dropped from typed names.
    void latin1TypedIsShown_data() {
        QTest::addColumn<int>("lead");
        for (int lead = 0xC0; lead <= 0xDF; ++lead) {
            QTest::addRow("%02X", lead) << lead;
        }
    }
    void latin1TypedIsShown() {
        QFETCH(int, lead);
        QStringList typed;
        for (int next = 0xA0; next <= 0xBF; ++next) {
            if (next != 0xAD) {
                typed << QStringLiteral("Ren") + QChar(lead) + QChar(next) + QLatin1Char('e');
            }
        }
        {
            TfrmPlayerEntry dlg;
            QVERIFY(ShowActive(dlg));
            for (const QString &name : typed) {
                Edit(dlg)->setText(name);
                Click(dlg, "btnAddToList");
            }
            QCOMPARE(Listed(dlg), typed);
        }
        TfrmPlayerEntry again;
        QCOMPARE(Listed(again), typed);
        QCOMPARE(Messages, QStringList{});
    }

    // A name none of which fits in 30 bytes, its first character with its marks taking
    // more, is refused with a word beside the name box, and nothing is stored; the word
    // goes as the name is changed. A name cut short, or one with nothing to store, says
    // nothing.
    void firstCharacterTooLong_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Names>("stored");
        QTest::addColumn<QString>("status");
        const QString refused = QStringLiteral(
            "Not added: its first character takes more than the 30 bytes a name holds.");
        const QString marked = QStringLiteral("a") + QString(40, QChar(0x0301));
        QTest::newRow("a letter with 40 marks") << marked << Names{"Al"} << refused;
        QTest::newRow("an emoji sequence of 35 bytes")
            << QString::fromUtf8("👩🏽\u200D❤️\u200D💋\u200D👨🏿") << Names{"Al"}
            << refused;
        QTest::newRow("a name that fits before the long character")
            << QStringLiteral("Bob") + marked << Names{"Al", "Bob"} << QString();
        QTest::newRow("empty") << QString() << Names{"Al"} << QString();
        QTest::newRow("invisible only") << QString::fromUtf8("\u200B") << Names{"Al"} << QString();
    }
    void firstCharacterTooLong() {
        QFETCH(QString, typed);
        QFETCH(Names, stored);
        QFETCH(QString, status);
        RosterBytes::Write({{"Al", 0}});
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        Edit(dlg)->setText(typed);
        Click(dlg, "btnAddToList");
        QCOMPARE(RosterBytes::Read(), Zeroed(stored));
        QCOMPARE(Models::ListedNames(dlg), stored);
        const auto *said = Controls::Find<QLabel>(dlg, QStringLiteral("lblNameStatus"));
        QVERIFY(said != nullptr);
        QCOMPARE(said->text(), status);
        QCOMPARE(said->isVisible(), true);
        QCOMPARE(Edit(dlg)->text(), stored.size() > 1 ? QString() : typed);
        Edit(dlg)->setText(QStringLiteral("Cy"));
        QCOMPARE(said->text(), QString());
        Click(dlg, "btnAddToList");
        QCOMPARE(said->text(), QString());
        QCOMPARE(Models::ListedNames(dlg).back(), "Cy");
        QCOMPARE(Messages, QStringList{});
    }

    // A record whose name shows nothing, of NUL bytes or of characters no name holds,
    // is no player, like a record without a name: neither listed nor in the high-score
    // table; "Clear Selected" keeps it, since nobody could have selected it.
    void blankRecordsAreNoPlayers() {
        const Recs roster{{"Al", 1},
                          {std::string(3, '\0'), 2},
                          {"\xE2\x80\x8B", 3},
                          {"\xAD", 4},
                          {"\xEF\xBB\xBF\xC2\xAD\xE2\x81\xA0", 5},
                          {"\x01\x1F\x7F", 6},
                          {"\xC2\x85", 7},
                          {"Bo", 8},
                          {"\xC2\xA0", 9},
                          {std::string("\0Cy", 3), 10}};
        RosterBytes::Write(roster);
        const QStringList players{"Al", "Bo", QString(QChar(0xA0)),
                                  QString(QChar(0)) + QStringLiteral("Cy")};
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        QCOMPARE(Listed(dlg), players);
        TfrmPlayerScores scores;
        QStringList table;
        QTimer::singleShot(0, [&] {
            const QList<QStringList> rows = Models::TableRows(scores);
            for (int r = 1; r < rows.size(); ++r) {
                table << rows[r][0];
            }
            scores.close();
        });
        scores.exec();
        QCOMPARE(table, players);
        PickRows(dlg, {0});
        Click(dlg, "btnRemove");
        QCOMPARE(Listed(dlg), players.mid(1));
        QCOMPARE(RosterBytes::Read(), Recs(roster.begin() + 1, roster.end()));
        QCOMPARE(Messages, QStringList{});
    }

    // A roster's names as the game has always stored them read back unchanged, and a
    // name stored as UTF-8 read as its text. The list and the high-score table show the
    // same, and the name typed as shown is the player already listed.
    void storedNamesShown_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii") << QByteArray("Anna Smith") << QStringLiteral("Anna Smith");
        QTest::newRow("latin-1, not UTF-8")
            << QByteArray("J\xFCrgen") << QString::fromUtf8("Jürgen");
        QTest::newRow("latin-1 ending in a lead byte")
            << QByteArray("Zo\xC3") << QString::fromUtf8("ZoÃ");
        QTest::newRow("latin-1 in the form of an overlong sequence")
            << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
        QTest::newRow("latin-1 in the form of an encoded surrogate")
            << QByteArray("\xED\xB2\xA0") << QString::fromUtf8("í²\u00A0");
        QTest::newRow("UTF-8") << QByteArray(
                                      "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9")
                               << QString::fromUtf8("Дмитрий");
    }
    void storedNamesShown() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        const Recs roster{{"Al", 4}, {stored.toStdString(), 7}};
        RosterBytes::Write(roster);
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        QCOMPARE(Listed(dlg), (QStringList{"Al", shown}));
        TfrmPlayerScores scores;
        QString name;
        QString high;
        QTimer::singleShot(0, [&] {
            const QList<QStringList> rows = Models::TableRows(scores);
            name = rows.value(2).value(0);
            high = rows.value(2).value(1);
            scores.close();
        });
        scores.exec();
        QCOMPARE(name, shown);
        QCOMPARE(high, QStringLiteral("7"));
        Edit(dlg)->setText(shown);
        Click(dlg, "btnAddToList");
        QCOMPARE(Listed(dlg), (QStringList{"Al", shown}));
        QCOMPARE(RosterBytes::Read(), roster);
        QCOMPARE(Messages, QStringList{});
    }

    // Adding a name that is listed already adds nothing; its row becomes the current
    // one and comes into view, and the selection stays as it was.
    void addingListedNameShowsIt_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");
        QTest::newRow("far down the list") << "Player 35" << 35;
        QTest::newRow("typed decomposed, listed composed") << QString::fromUtf8("Zoe\u0308") << 40;
        QTest::newRow("typed long, listed as its start") << QString::fromStdString(kLong35) << 41;
    }
    void addingListedNameShowsIt() {
        QFETCH(QString, typed);
        QFETCH(int, row);
        Recs roster;
        for (int i = 0; i < 40; ++i) {
            roster.emplace_back(
                QStringLiteral("Player %1").arg(i, 2, 10, QLatin1Char('0')).toStdString(), 0);
        }
        roster.emplace_back("Zo\xEB", 0);
        roster.emplace_back(kLong30, 0);
        RosterBytes::Write(roster);
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        PickRows(dlg, {1, 3});
        Edit(dlg)->setText(typed);
        Click(dlg, "btnAddToList");
        QListView *list = List(dlg);
        QCOMPARE(list->currentIndex().row(), row);
        QCOMPARE(Models::SelectedRows(dlg), (QList<int>{1, 3}));
        const QRect shownAt = list->visualRect(list->model()->index(row, 0));
        QVERIFY2(shownAt.top() >= 0 && shownAt.bottom() < list->viewport()->height(),
                 qPrintable(QStringLiteral("row %1 at %2,%3 is out of view")
                                .arg(row)
                                .arg(shownAt.top())
                                .arg(shownAt.bottom())));
        QCOMPARE(Edit(dlg)->text(), typed);
        QCOMPARE(RosterBytes::Read(), roster);
        QCOMPARE(Messages, QStringList{});
    }

    // A name too long for the list, cut at its edge, shows whole as the mouse rests on
    // it; a name that fits leaves the list's own hint.
    void elidedNameShowsWholeAsTooltip_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("tip");
        const QString wide(30, QLatin1Char('W'));
        const QString cyrillic = QString(28, QLatin1Char('W')) + QString::fromUtf8("Д");
        QTest::newRow("cut at the edge") << wide << wide;
        QTest::newRow("cut at the edge, UTF-8") << cyrillic << cyrillic;
        QTest::newRow("fits") << "Bo"
                              << "Select players by Ctrl - Click ";
    }
    void elidedNameShowsWholeAsTooltip() {
        QFETCH(QString, name);
        QFETCH(QString, tip);
        RosterBytes::Write({{"Al", 0}});
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        Edit(dlg)->setText(name);
        Click(dlg, "btnAddToList");
        QCOMPARE(Listed(dlg), (QStringList{"Al", name}));
        QListView *list = List(dlg);
        const QPoint at = list->visualRect(list->model()->index(1, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), tip);
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void namesAddedKeepTheirOrderAtNextStart() {
        RosterBytes::Write({{"Anna", 12}});
        {
            TfrmPlayerEntry dlg;
            dlg.show();
            for (const QString &typed : {QStringLiteral("Zed"), QString::fromUtf8("Ümit")}) {
                QTest::keyClicks(Edit(dlg), typed);
                Click(dlg, "btnAddToList");
            }
        }
        TfrmPlayerEntry again;
        QCOMPARE(Listed(again), (QStringList{"Anna", "Zed", QString::fromUtf8("Ümit")}));
        QCOMPARE(RosterBytes::Read(), (Recs{{"Anna", 12}, {"Zed", 0}, {"\xDCmit", 0}}));
    }

    void enterAddsNothingAndEscapeDoesNotClose() {
        RosterBytes::Write({{"Anna", 0}});
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        Edit(dlg)->setFocus();
        QTest::keyClicks(Edit(dlg), QStringLiteral("Bob"));
        QTest::keyClick(Edit(dlg), Qt::Key_Return);
        QTest::keyClick(Edit(dlg), Qt::Key_Enter);
        QCOMPARE(Listed(dlg), QStringList{"Anna"});
        QCOMPARE(Edit(dlg)->text(), QStringLiteral("Bob"));
        QCOMPARE(RosterBytes::Read(), (Recs{{"Anna", 0}}));
        QTest::keyClick(Edit(dlg), Qt::Key_Escape);
        QTest::keyClick(List(dlg), Qt::Key_Escape);
        QVERIFY(dlg.isVisible());
    }

    void clicksSelect() {
        RosterBytes::Write(kFive);
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        ClickRow(dlg, 1);
        ClickRow(dlg, 3);
        QCOMPARE(Models::SelectedRows(dlg), QList<int>{3}); // a plain click selects one alone
        ClickRow(dlg, 1, Qt::ControlModifier);
        QCOMPARE(Models::SelectedRows(dlg), (QList<int>{1, 3}));
        ClickRow(dlg, 3, Qt::ControlModifier);
        QCOMPARE(Models::SelectedRows(dlg), QList<int>{1});
        ClickRow(dlg, 0, Qt::ControlModifier);
        QCOMPARE(Models::SelectedRows(dlg), (QList<int>{0, 1}));
        ClickRow(dlg, 1);
        ClickRow(dlg, 4, Qt::ShiftModifier);
        QCOMPARE(Models::SelectedRows(dlg), (QList<int>{1, 2, 3, 4}));
    }

    void clearSelected_data() {
        QTest::addColumn<QList<int>>("picked");
        QTest::addColumn<Recs>("kept");
        QTest::newRow("none: unchanged") << QList<int>{} << kFive;
        QTest::newRow("some") << QList<int>{3, 1} << Recs{kFive[0], kFive[2], kFive[4]};
        QTest::newRow("all") << QList<int>{0, 1, 2, 3, 4} << Recs{};
    }
    void clearSelected() {
        QFETCH(QList<int>, picked);
        QFETCH(Recs, kept);
        RosterBytes::Write(kFive);
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        PickRows(dlg, picked);
        Click(dlg, "btnRemove");
        QStringList listed;
        for (const Rec &r : kept) {
            listed << QString::fromStdString(r.first);
        }
        QCOMPARE(Listed(dlg), listed);
        QCOMPARE(RosterBytes::Read(), kept);
        QCOMPARE(RosterBytes::Size(), qint64(36 * kept.size()));
        QCOMPARE(Messages, QStringList{});
    }

    // A name typed longer than 30 characters is listed as stored, cut; its record must
    // survive while the name stays listed.
    void clearSelectedKeepsLongNameTypedThisRun() {
        RosterBytes::Write({{"Anna", 3}});
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        Edit(dlg)->setText(QString::fromStdString(kLong35));
        Click(dlg, "btnAddToList");
        PickRows(dlg, {0});
        Click(dlg, "btnRemove");
        QCOMPARE(Listed(dlg), QStringList{QString::fromStdString(kLong30)});
        QCOMPARE(RosterBytes::Read(), (Recs{{kLong30, 0}}));
    }

    // A long name and its first 30 characters are one player: listed once, stored once,
    // and removing it leaves neither, in the list or in the roster, then and at the next
    // start.
    void longNameAndItsStartAreOnePlayer_data() {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("left");
        const QString long35 = QString::fromStdString(kLong35);
        const QString long30 = QString::fromStdString(kLong30);
        QTest::newRow("35 first, then its 30") << QStringList{long35, long30} << long30;
        QTest::newRow("30 first, then 35 starting with it")
            << QStringList{long30, long35} << long35;
    }
    void longNameAndItsStartAreOnePlayer() {
        QFETCH(QStringList, typed);
        QFETCH(QString, left);
        RosterBytes::Write({{"Anna", 3}});
        const auto agree = [](TfrmPlayerEntry &dlg, const Recs &recs) {
            QStringList stored;
            for (const Rec &r : recs) {
                stored << QString::fromLatin1(r.first.data(),
                                              static_cast<qsizetype>(r.first.size()));
            }
            return Listed(dlg) == stored;
        };
        {
            TfrmPlayerEntry dlg;
            QVERIFY(ShowActive(dlg));
            for (const QString &name : typed) {
                Edit(dlg)->setText(name);
                Click(dlg, "btnAddToList");
            }
            QCOMPARE(RosterBytes::Read(), (Recs{{"Anna", 3}, {kLong30, 0}}));
            QVERIFY(agree(dlg, RosterBytes::Read()));
            QCOMPARE(Edit(dlg)->text(), left); // the second one was already listed
            PickRows(dlg, {1});
            Click(dlg, "btnRemove");
            QCOMPARE(RosterBytes::Read(), (Recs{{"Anna", 3}}));
            QVERIFY(agree(dlg, RosterBytes::Read()));
        }
        TfrmPlayerEntry again;
        QCOMPARE(Listed(again), QStringList{"Anna"});
        QVERIFY(agree(again, RosterBytes::Read()));
        QCOMPARE(Messages, QStringList{});
    }

    // Enter and the keypad's Enter press the button that has the focus, and only that
    // one: no button is a default that Enter elsewhere would press.
    void enterPressesFocusedButtonOnly_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("pressed");
        const struct {
            const char *Focus;
            const char *Pressed;
        } cases[] = {{"btnAddToList", "btnAddToList"},
                     {"btnClearAll", "btnClearAll"},
                     {"btnRemove", "btnRemove"},
                     {"btnDone", "btnDone"},
                     {"edtNameEntry", ""},
                     {"lstCurrentPlayers", ""}};
        for (const auto &c : cases) {
            QTest::addRow("%s, Return", c.Focus)
                << c.Focus << int(Qt::Key_Return) << int(Qt::NoModifier) << c.Pressed;
            QTest::addRow("%s, keypad Enter", c.Focus)
                << c.Focus << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << c.Pressed;
        }
    }
    void enterPressesFocusedButtonOnly() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, pressed);
        RosterBytes::Write(kFive);
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        QStringList clicked;
        for (QPushButton *button : dlg.findChildren<QPushButton *>()) {
            connect(button, &QPushButton::clicked, this,
                    [&clicked, button] { clicked << button->objectName(); });
        }
        Edit(dlg)->setText(QStringLiteral("Bob"));
        PickRows(dlg, {1});
        auto *target = Controls::Find<QWidget>(dlg, focus);
        QVERIFY(target);
        target->setFocus();
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked, pressed.isEmpty() ? QStringList{} : QStringList{pressed});
        QCOMPARE(dlg.isVisible(), pressed != QLatin1String("btnDone"));
    }

    void clearAll() {
        RosterBytes::Write(kFive);
        TfrmPlayerEntry dlg;
        QVERIFY(ShowActive(dlg));
        PickRows(dlg, {2});
        Click(dlg, "btnClearAll");
        QCOMPARE(Listed(dlg), QStringList{});
        bool exists = false;
        QCOMPARE(RosterBytes::Read(&exists), Recs{});
        QVERIFY(exists);
        QCOMPARE(RosterBytes::Size(), qint64(0));
        QCOMPARE(Messages, QStringList{});
    }

    // Done hands the picked names to the game in list order and seeds the dice from the
    // clock; the close box takes nothing and seeds nothing, and only hides the dialog, so
    // that the next showing finds the list and its selection.
    void doneOrCloseBox_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<Names>("picked");
        QTest::newRow("three of five, clicked backwards")
            << QList<int>{4, 2, 0} << false << Names{"Anna", "Cleo", "Emil"};
        QTest::newRow("three of five, clicked mixed")
            << QList<int>{2, 4, 0} << false << Names{"Anna", "Cleo", "Emil"};
        // Row 5 is a name of 35 characters typed in this run: the game gets its 30.
        QTest::newRow("typed long name cut to 30")
            << QList<int>{5, 1} << false << Names{"Bert", kLong30};
        QTest::newRow("one") << QList<int>{1} << false << Names{"Bert"};
        QTest::newRow("none") << QList<int>{} << false << Names{};
        QTest::newRow("close box takes nothing") << QList<int>{0, 2} << true << Names{};
    }
    void doneOrCloseBox() {
        QFETCH(QList<int>, clicks);
        QFETCH(bool, closeBox);
        QFETCH(Names, picked);
        RosterBytes::Write(kFive);
        TfrmPlayerEntry dlg;
        int enabled = 0;
        dlg.SetRollEnabler([&enabled] { ++enabled; });
        Random::Seed(42);
        const auto fixed = Draws();
        Random::Seed(42);
        QTimer::singleShot(0, [&] {
            if (closeBox) {
                PickRows(dlg, clicks);
                dlg.close();
                return;
            }
            Edit(dlg)->setText(QString::fromStdString(kLong35));
            Click(dlg, "btnAddToList");
            PickRows(dlg, clicks);
            Click(dlg, "btnDone");
        });
        dlg.exec(); // returns once Done or the close box has closed it
        QVERIFY(!dlg.isVisible());
        QCOMPARE(SelectedPlayers, picked);
        QCOMPARE(enabled, int(picked.size()));
        if (closeBox) {
            QCOMPARE(Draws(), fixed); // not seeded
            // Hidden, not emptied: the next showing finds the list and its selection.
            QCOMPARE(Models::SelectedRows(dlg), clicks);
        } else {
            QVERIFY(Draws() != fixed); // seeded from the clock in every case
            QCOMPARE(Messages, QStringList{});
        }
    }

    void missingRosterAtActivation() {
        TfrmPlayerEntry dlg;
        QVERIFY(QFile::remove(QStringLiteral("PlayRec.inf")));
        QVERIFY(ShowActive(dlg));
        QCOMPARE(Messages, QStringList{"File not found"});
        QCOMPARE(ErrorBox::BoxText(Messages.front()), QStringLiteral("File not found."));
        // The dialog stays usable; adding opens the roster first, even with nothing typed.
        Click(dlg, "btnAddToList");
        QCOMPARE(Messages, (QStringList{"File not found", "File not found"}));
        Edit(dlg)->setText(QStringLiteral("Bob"));
        Click(dlg, "btnAddToList");
        QCOMPARE(Listed(dlg), QStringList{});
        QCOMPARE(Edit(dlg)->text(), QStringLiteral("Bob"));
        // Closed, the main window active again, shown again: activated again, reported
        // again.
        QWidget main;
        dlg.hide();
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(ShowActive(dlg));
        QCOMPARE(Messages, QStringList(4, QStringLiteral("File not found")));
    }

    // Closing the error box hands the activation back to the dialog; that must not run
    // the activation again, or a missing roster would bring the box up without end.
    void errorBoxDoesNotReactivate() {
        TfrmPlayerEntry dlg;
        QVERIFY(QFile::remove(QStringLiteral("PlayRec.inf")));
        ErrorBox::SetHook([this](const QString &m) {
            Messages << m;
            QMessageBox box(QMessageBox::Critical, QStringLiteral("t"), m, QMessageBox::Ok,
                            QApplication::activeWindow());
            QTimer::singleShot(0, &box, [&box] {
                QVERIFY(QTest::qWaitForWindowActive(&box));
                box.accept();
            });
            box.exec();
        });
        dlg.show();
        QTRY_COMPARE(Messages, QStringList{"File not found"});
        QTRY_VERIFY(QApplication::activeModalWidget() == &dlg ||
                    QApplication::activeModalWidget() == nullptr);
        // The window system gives the activation back to the dialog the box was over.
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QTest::qWait(50);
        QCOMPARE(Messages, QStringList{"File not found"});
    }

    void shutdownEmptiesSelection() {
        SelectedPlayers = {"Anna", "Bert"};
        PlayerFormFinalize();
        QCOMPARE(SelectedPlayers, Names{});
    }
};

// The dialog is checked at its designed place, so the offscreen screen is made large
// enough for it (its default of 800 x 600 is not). The platform's arguments are separated
// by colons, so its file is named relative to the current folder, without a drive.
int main(int argc, char **argv) {
    QTemporaryFile screens(QStringLiteral("offscreen-screens-XXXXXX.json"));
    if (!screens.open()) {
        return 1;
    }
    screens.write(R"({"screens": [{"name": "Test", "x": 0, "y": 0, "width": 1280,
                     "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    screens.flush();
    qputenv("QT_QPA_PLATFORM",
            "offscreen:configfile=" +
                QDir::current().relativeFilePath(screens.fileName()).toLocal8Bit());
    QApplication app(argc, argv);
    TestPlayerForm test;
    // As QTEST_MAIN does: the folder of this file is where the BLACKLIST is found.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerform.moc"
