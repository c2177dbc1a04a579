// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The die button: its state table, the two columns, the face it keeps, the picture it
// shows and how fair its rolls are. The shipped faces are loaded from the build's data
// folder, as the game loads them from its own folder.

#include "Die.h"
#include "DieView.h"
#include "Random.h"

#include <QDir>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int kLeft = 20;
constexpr int kTop = 120;

enum class Op { Roll, PickUp, Unsave, Toggle };

void Apply(TDie &die, Op op) {
    switch (op) {
    case Op::Roll:
        die.Roll();
        break;
    case Op::PickUp:
        die.PickUp();
        break;
    case Op::Unsave:
        die.Unsave();
        break;
    case Op::Toggle:
        die.Toggle();
        break;
    }
}

using DieView::Comparable;
using DieView::Picture;
using DieView::StateOf;

} // namespace

Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(TDieState)

class TestDie : public QObject {
    Q_OBJECT

    QString PreviousDir;
    std::unique_ptr<QWidget> Window;

    // A die as the main window makes it: on a shown parent, hidden at once.
    TDie *NewDie() {
        auto *die = new TDie(kLeft, kTop, Window.get());
        die->hide();
        return die;
    }

    // Brings a new die into the given state.
    TDie *DieIn(TDieState state) {
        TDie *die = NewDie();
        if (state != dsHidden)
            die->Roll();
        if (state == dsSaved)
            die->Toggle();
        return die;
    }

    static void CheckPicture(const TDie &die) {
        const QImage small = TDie::GlyphOf(FaceBitmaps::Face(die.GetValue()));
        QCOMPARE(die.iconSize(), small.size());
        QCOMPARE(Picture(die), Comparable(small));
        // On a screen of one device pixel a point the die never takes the larger face:
        // asked for twice the size once the faces are gone, it has only the small one
        // to scale up.
        const QImage doubled =
            small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FaceBitmaps::Free();
        const QImage shown2x = Picture(die, 2.0);
        FaceBitmaps::Load();
        QCOMPARE(shown2x, Comparable(doubled));
    }

private Q_SLOTS:
    void initTestCase() {
        PreviousDir = QDir::currentPath();
        const QByteArray dataDir = qgetenv("QUINTARO_DATA_DIR");
        QVERIFY2(!dataDir.isEmpty(), "QUINTARO_DATA_DIR must name the folder with the faces");
        QVERIFY(QDir::setCurrent(QString::fromLocal8Bit(dataDir)));
        FaceBitmaps::Load();
        Window = std::make_unique<QWidget>();
        Window->resize(300, 500);
        Window->show();
    }

    void cleanupTestCase() {
        Window.reset();
        FaceBitmaps::Free();
        QDir::setCurrent(PreviousDir);
    }

    void init() { Random::Seed(20240607u); }
    void cleanup() { qDeleteAll(Window->findChildren<TDie *>()); }

    void newDie() {
        auto die = std::make_unique<TDie>(kLeft, kTop);
        QCOMPARE(StateOf(*die), dsHidden);
        QVERIFY(die->IsHidden());
        QVERIFY(!die->IsRolled());
        QCOMPARE(die->GetValue(), 0);
        QCOMPARE(die->geometry(), QRect(kLeft, kTop, 55, 55));
        QVERIFY(die->text().isEmpty());
    }

    void stateTable_data() {
        QTest::addColumn<TDieState>("from");
        QTest::addColumn<Op>("op");
        QTest::addColumn<TDieState>("to");

        QTest::newRow("hidden, roll") << dsHidden << Op::Roll << dsRolled;
        QTest::newRow("hidden, pick up") << dsHidden << Op::PickUp << dsHidden;
        QTest::newRow("hidden, unsave") << dsHidden << Op::Unsave << dsHidden;
        QTest::newRow("hidden, toggle") << dsHidden << Op::Toggle << dsHidden;
        QTest::newRow("rolled, roll") << dsRolled << Op::Roll << dsRolled;
        QTest::newRow("rolled, pick up") << dsRolled << Op::PickUp << dsHidden;
        QTest::newRow("rolled, unsave") << dsRolled << Op::Unsave << dsRolled;
        QTest::newRow("rolled, toggle") << dsRolled << Op::Toggle << dsSaved;
        QTest::newRow("saved, roll") << dsSaved << Op::Roll << dsSaved;
        QTest::newRow("saved, pick up") << dsSaved << Op::PickUp << dsSaved;
        QTest::newRow("saved, unsave") << dsSaved << Op::Unsave << dsRolled;
        QTest::newRow("saved, toggle") << dsSaved << Op::Toggle << dsRolled;
    }

    // Every row also checks the position invariant (hidden or rolled at L, saved at
    // L + 100, top fixed), that the die is on show exactly when it is not hidden, and
    // that only a roll of a hidden die changes its face and picture.
    void stateTable() {
        QFETCH(TDieState, from);
        QFETCH(Op, op);
        QFETCH(TDieState, to);

        TDie *die = DieIn(from);
        const std::int32_t valueBefore = die->GetValue();
        const QImage glyphBefore = Picture(*die);
        Apply(*die, op);

        QCOMPARE(StateOf(*die), to);
        QCOMPARE(die->IsHidden(), to == dsHidden);
        QCOMPARE(die->IsRolled(), to == dsRolled);
        QCOMPARE(die->isHidden(), to == dsHidden);
        QCOMPARE(die->pos(), QPoint(to == dsSaved ? kLeft + 100 : kLeft, kTop));
        QCOMPARE(die->size(), QSize(55, 55));
        if (from == dsHidden && op == Op::Roll) {
            QVERIFY(die->GetValue() >= 1 && die->GetValue() <= 6);
        } else {
            QCOMPARE(die->GetValue(), valueBefore);
            QCOMPARE(Picture(*die), glyphBefore);
        }
        if (die->GetValue() != 0)
            CheckPicture(*die);
    }

    // Clicks reach Toggle through the button's own click: mouse, Space and Enter.
    void clicksMoveByExactlyHundred_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("mouse") << 0;
        QTest::newRow("space") << int(Qt::Key_Space);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }

    void clicksMoveByExactlyHundred() {
        QFETCH(int, how);
        TDie *die = DieIn(dsRolled);
        const std::int32_t value = die->GetValue();
        auto click = [&] {
            if (how == 0) {
                QTest::mouseClick(die, Qt::LeftButton);
            } else {
                die->setFocus();
                QTest::keyClick(die, Qt::Key(how));
            }
        };
        for (int i = 1; i <= 4; ++i) {
            click();
            const bool saved = i % 2 == 1;
            QCOMPARE(StateOf(*die), saved ? dsSaved : dsRolled);
            QCOMPARE(die->pos(), QPoint(saved ? kLeft + 100 : kLeft, kTop));
        }
        QCOMPARE(die->GetValue(), value);
    }

    // The turn change brings every die home with Unsave and then PickUp, from any state.
    void unsaveThenPickUpBringsHome_data() {
        QTest::addColumn<TDieState>("from");
        QTest::newRow("hidden") << dsHidden;
        QTest::newRow("rolled") << dsRolled;
        QTest::newRow("saved") << dsSaved;
    }

    void unsaveThenPickUpBringsHome() {
        QFETCH(TDieState, from);
        TDie *die = DieIn(from);
        const std::int32_t value = die->GetValue();
        die->Unsave();
        die->PickUp();
        QCOMPARE(StateOf(*die), dsHidden);
        QVERIFY(die->isHidden());
        QCOMPARE(die->pos(), QPoint(kLeft, kTop));
        QCOMPARE(die->GetValue(), value);
        // ... and the next roll shows it in the Rolled column again.
        die->Roll();
        QCOMPARE(die->pos(), QPoint(kLeft, kTop));
        QVERIFY(!die->isHidden());
    }

    // A die's face comes from the game's one random source, one draw per roll, and
    // stays until the next roll.
    void valueKeptUntilNextRoll() {
        Random::Seed(77u);
        const std::int32_t first = Random::Below(6) + 1;
        const std::int32_t second = Random::Below(6) + 1;
        Random::Seed(77u);

        TDie *die = NewDie();
        die->Roll();
        QCOMPARE(die->GetValue(), first);
        die->Toggle();
        die->Unsave();
        die->PickUp();
        QCOMPARE(die->GetValue(), first);
        CheckPicture(*die);
        die->Roll();
        QCOMPARE(die->GetValue(), second);
        CheckPicture(*die);
    }

    // Many seeded rolls: every face comes up about equally often, and the picture on
    // show is always that of the face. The bound is loose (chi-square, 5 degrees of
    // freedom, far beyond the 0.001 point of 20.5).
    void rollsAreFairAndShowTheirFace() {
        constexpr int kRolls = 6000;
        TDie *die = NewDie();
        std::array<QImage, 7> glyphs;
        for (int k = 1; k <= 6; ++k)
            glyphs[k] = Comparable(TDie::GlyphOf(FaceBitmaps::Face(k)));
        std::array<int, 7> counts{};
        for (int i = 0; i < kRolls; ++i) {
            die->Roll();
            const std::int32_t v = die->GetValue();
            QVERIFY2(v >= 1 && v <= 6, qPrintable(QString::number(v)));
            ++counts[v];
            if (Picture(*die) != glyphs[v])
                QFAIL(qPrintable(QStringLiteral("roll %1 shows the wrong face").arg(i)));
            die->PickUp();
        }
        const double expected = kRolls / 6.0;
        double chi2 = 0;
        for (int k = 1; k <= 6; ++k) {
            QVERIFY2(counts[k] > 0, qPrintable(QStringLiteral("face %1 never came up").arg(k)));
            chi2 += (counts[k] - expected) * (counts[k] - expected) / expected;
        }
        QVERIFY2(chi2 < 30.0, qPrintable(QStringLiteral("chi-square %1").arg(chi2)));
    }

    // The button keeps its own copy: freeing the unit's pictures leaves it intact.
    void glyphIsTheDiesOwnCopy() {
        TDie *die = DieIn(dsRolled);
        const QImage shown = Picture(*die);
        const QImage shown2x = Picture(*die, 2.0); // the die takes its larger face here
        FaceBitmaps::Free();
        QVERIFY(FaceBitmaps::Face(die->GetValue()).isNull());
        QVERIFY(FaceBitmaps::Face2x(die->GetValue()).isNull());
        QCOMPARE(Picture(*die), shown);
        QCOMPARE(Picture(*die, 2.0), shown2x);
        FaceBitmaps::Load();
    }

    // A focused die wears a frame two pixels wide in the button text colour just inside
    // its edge, under a light and under a dark palette, so a keyboard player sees which
    // die Space moves; without the focus the frame is gone.
    void focusMark_data() {
        QTest::addColumn<QColor>("button");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("light palette") << QColor(240, 240, 240) << QColor(0, 0, 0);
        QTest::newRow("dark palette") << QColor(53, 53, 53) << QColor(238, 238, 238);
    }

    void focusMark() {
        QFETCH(QColor, button);
        QFETCH(QColor, ink);
        TDie *die = DieIn(dsRolled);
        QPalette palette = die->palette();
        palette.setColor(QPalette::Button, button);
        palette.setColor(QPalette::ButtonText, ink);
        die->setPalette(palette);
        QWidget other(Window.get());
        other.setFocusPolicy(Qt::StrongFocus);
        other.show();
        Window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Window.get()));

        other.setFocus();
        QTRY_VERIFY(other.hasFocus());
        const QImage plain = die->grab().toImage().convertToFormat(QImage::Format_RGB32);
        die->setFocus();
        QTRY_VERIFY(die->hasFocus());
        const QImage marked = die->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(marked.size(), QSize(55, 55));

        int frame = 0, inked = 0, changed = 0;
        for (int y = 0; y < 55; ++y) {
            for (int x = 0; x < 55; ++x) {
                const int fromEdge = std::min(std::min(x, y), std::min(54 - x, 54 - y));
                const bool onFrame = fromEdge == 1 || fromEdge == 2;
                frame += onFrame;
                inked += onFrame && marked.pixel(x, y) == ink.rgb();
                changed += marked.pixel(x, y) != plain.pixel(x, y);
                // The frame stays clear of the face.
                if (fromEdge > 2 && marked.pixel(x, y) == ink.rgb())
                    QCOMPARE(plain.pixel(x, y), ink.rgb());
            }
        }
        QCOMPARE(inked, frame);
        // Without the focus no more than a trace of the ink lies there.
        int inkedBefore = 0;
        for (int y = 0; y < 55; ++y)
            for (int x = 0; x < 55; ++x)
                inkedBefore += plain.pixel(x, y) == ink.rgb();
        QVERIFY2(inkedBefore < frame / 4, qPrintable(QString::number(inkedBefore)));
        QVERIFY2(changed > frame / 2, qPrintable(QString::number(changed)));
    }

    // Every pixel of the bottom-left colour turns transparent, wherever it is; every
    // other pixel keeps its colour, opaque.
    void bottomLeftColourIsTransparent() {
        QImage face(5, 4, QImage::Format_RGB32);
        face.fill(QColor(10, 200, 30));
        const QRgb key = qRgb(1, 2, 3);
        face.setPixel(0, 3, key);
        face.setPixel(2, 1, key);
        face.setPixel(4, 0, qRgb(1, 2, 4)); // one step away: stays
        const QImage glyph = TDie::GlyphOf(face);
        QCOMPARE(glyph.size(), face.size());
        for (int y = 0; y < face.height(); ++y) {
            for (int x = 0; x < face.width(); ++x) {
                const QRgb in = face.pixel(x, y);
                const QRgb out = glyph.pixel(x, y);
                QCOMPARE(qAlpha(out), (in & RGB_MASK) == (key & RGB_MASK) ? 0 : 255);
                if (qAlpha(out) != 0)
                    QCOMPARE(out & RGB_MASK, in & RGB_MASK);
            }
        }
    }

    // On the shipped faces only the outside of the die turns transparent: every
    // transparent pixel reaches the picture's border through transparent pixels, and
    // the die's middle is opaque.
    void shippedFacesClearOnlyTheOutside_data() {
        QTest::addColumn<int>("k");
        for (int k = 1; k <= 6; ++k)
            QTest::newRow(qPrintable(QStringLiteral("face %1").arg(k))) << k;
    }

    void shippedFacesClearOnlyTheOutside() {
        QFETCH(int, k);
        const QImage glyph = TDie::GlyphOf(FaceBitmaps::Face(k));
        const int w = glyph.width(), h = glyph.height();
        QVERIFY(w >= 32 && w <= 55 && h >= 32 && h <= 55);
        QCOMPARE(qAlpha(glyph.pixel(0, h - 1)), 0);
        QCOMPARE(qAlpha(glyph.pixel(w / 2, h / 2)), 255);

        // Flood the transparent area from the border.
        std::vector<char> reached(w * h, 0);
        std::vector<QPoint> todo;
        for (int x = 0; x < w; ++x)
            todo.insert(todo.end(), {QPoint(x, 0), QPoint(x, h - 1)});
        for (int y = 0; y < h; ++y)
            todo.insert(todo.end(), {QPoint(0, y), QPoint(w - 1, y)});
        while (!todo.empty()) {
            const QPoint p = todo.back();
            todo.pop_back();
            if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h)
                continue;
            char &seen = reached[p.y() * w + p.x()];
            if (seen || qAlpha(glyph.pixel(p)) != 0)
                continue;
            seen = 1;
            todo.insert(todo.end(),
                        {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
        }
        int outside = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const bool clear = qAlpha(glyph.pixel(x, y)) == 0;
                if (clear && !reached[y * w + x])
                    QFAIL(qPrintable(QStringLiteral("hole inside the die at %1,%2").arg(x).arg(y)));
                outside += clear;
            }
        }
        // The rounded corners are cut away, and no more than a thin frame around the die.
        QVERIFY(outside > 4);
        QVERIFY(outside < w * h / 5);
    }
};

QTEST_MAIN(TestDie)
#include "tst_die.moc"
