// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The die on a screen of two device pixels a point (QT_SCALE_FACTOR=2, set by CTest):
// it shows the larger face picture pixel for pixel, and without that picture the
// smaller one scaled up. The pixels are read from a grab of the die as the screen shows
// it.

#include "Die.h"
#include "DieView.h"
#include "Random.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

constexpr int kDieSize = 55;

// Where the picture lies in the grab: the offset at which every opaque pixel of the
// picture is the grab's pixel, if there is one.
std::optional<QPoint> FindExactly(const QImage &grab, const QImage &picture) {
    for (int oy = 0; oy + picture.height() <= grab.height(); ++oy) {
        for (int ox = 0; ox + picture.width() <= grab.width(); ++ox) {
            bool same = true;
            for (int y = 0; same && y < picture.height(); ++y) {
                for (int x = 0; same && x < picture.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    same =
                        qAlpha(p) == 0 || (grab.pixel(ox + x, oy + y) & RGB_MASK) == (p & RGB_MASK);
                }
            }
            if (same)
                return QPoint(ox, oy);
        }
    }
    return std::nullopt;
}

// A pixel of the small picture whose neighbours all have its colour: however it is
// scaled, the four device pixels it becomes keep that colour.
bool Uniform(const QImage &picture, int x, int y) {
    if (x < 1 || y < 1 || x + 1 >= picture.width() || y + 1 >= picture.height())
        return false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (picture.pixel(x + dx, y + dy) != picture.pixel(x, y))
                return false;
    return qAlpha(picture.pixel(x, y)) == 255;
}

// The small picture doubled: whether the grab shows every uniform pixel of it as two by
// two device pixels of its colour, at some offset.
bool ShowsDoubled(const QImage &grab, const QImage &picture) {
    const int span = 2 * picture.width();
    for (int oy = 0; oy + span <= grab.height(); ++oy) {
        for (int ox = 0; ox + span <= grab.width(); ++ox) {
            bool same = true;
            for (int y = 0; same && y < picture.height(); ++y) {
                for (int x = 0; same && x < picture.width(); ++x) {
                    if (!Uniform(picture, x, y))
                        continue;
                    const QRgb p = picture.pixel(x, y) & RGB_MASK;
                    for (int d = 0; same && d < 4; ++d)
                        same = (grab.pixel(ox + 2 * x + d % 2, oy + 2 * y + d / 2) & RGB_MASK) == p;
                }
            }
            if (same)
                return true;
        }
    }
    return false;
}

} // namespace

class TestDieHiDpi : public QObject {
    Q_OBJECT

    QString PreviousDir;
    QString DataDir;
    std::unique_ptr<QTemporaryDir> Play;
    std::unique_ptr<QWidget> Window;

private Q_SLOTS:
    void initTestCase() {
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        PreviousDir = QDir::currentPath();
        DataDir = QString::fromLocal8Bit(qgetenv("QUINTARO_DATA_DIR"));
        QVERIFY2(!DataDir.isEmpty(), "QUINTARO_DATA_DIR must name the folder with the faces");
        Window = std::make_unique<QWidget>();
        Window->resize(300, 400);
        Window->show();
    }

    void cleanup() {
        qDeleteAll(Window->findChildren<TDie *>());
        FaceBitmaps::Free();
        QDir::setCurrent(PreviousDir);
        Play.reset();
    }

    void cleanupTestCase() { Window.reset(); }

    void showsTheLargerFace_data() {
        QTest::addColumn<bool>("withLarger");
        QTest::newRow("larger faces there") << true;
        QTest::newRow("larger faces missing") << false;
    }

    void showsTheLargerFace() {
        QFETCH(bool, withLarger);
        Play = std::make_unique<QTemporaryDir>();
        QVERIFY(Play->isValid());
        for (int k = 1; k <= 6; ++k) {
            const QString name = QStringLiteral("face%1.bmp").arg(k);
            QVERIFY(QFile::copy(DataDir + "/" + name, Play->filePath(name)));
            if (withLarger) {
                const QString large = QStringLiteral("face%1@2x.bmp").arg(k);
                QVERIFY(QFile::copy(DataDir + "/" + large, Play->filePath(large)));
            }
        }
        QVERIFY(QDir::setCurrent(Play->path()));
        FaceBitmaps::Load();

        Random::Seed(4711u);
        auto *die = new TDie(20, 60, Window.get());
        die->Roll();
        const int k = die->GetValue();
        const QImage grab = die->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(grab.size(), QSize(2 * kDieSize, 2 * kDieSize));

        const QImage small = TDie::GlyphOf(FaceBitmaps::Face(k));
        QCOMPARE(DieView::Picture(*die), DieView::Comparable(small));
        QImageReader reader(DataDir + QStringLiteral("/face%1@2x.bmp").arg(k), "bmp");
        const QImage large = TDie::GlyphOf(reader.read());
        QCOMPARE(large.size(), QSize(96, 96));
        // The die took its copy of the larger face when it was rolled: with the faces
        // gone, its icon at twice the size is still the larger face, when there is one.
        FaceBitmaps::Free();
        const QImage shown2x = DieView::Picture(*die, 2.0);
        QCOMPARE(shown2x == DieView::Comparable(large), withLarger);
        if (withLarger) {
            QVERIFY2(FindExactly(grab, large).has_value(),
                     "the larger face is not shown pixel for pixel");
        } else {
            QVERIFY2(!FindExactly(grab, large).has_value(), "a larger face that is not there");
            QVERIFY2(ShowsDoubled(grab, small), "the small face is not shown scaled up");
        }
    }
};

QTEST_MAIN(TestDieHiDpi)
#include "tst_diehidpi.moc"
