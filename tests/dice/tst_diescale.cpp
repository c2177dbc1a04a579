// Quintaro - a dice game. MIT licence, see LICENSE.
//
// The die on a screen of QT_SCALE_FACTOR device pixels a point (set by CTest, above 1 and
// below 2): it shows the larger face scaled down smoothly to the device pixels the face
// covers, not the small face scaled up. The pixels are read from a grab of the die as
// the screen shows it and compared with both faces scaled to that size.

#include "Die.h"
#include "Random.h"

#include <QDir>
#include <QImageReader>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

constexpr int kFaceSize = 48;

// The mean difference of the colour channels between the grab and the picture laid on
// it at its best place, over the picture's opaque pixels: 0 where the grab shows the
// picture exactly.
double MeanDifference(const QImage &grab, const QImage &picture) {
    double best = std::numeric_limits<double>::max();
    for (int oy = 0; oy + picture.height() <= grab.height(); ++oy) {
        for (int ox = 0; ox + picture.width() <= grab.width(); ++ox) {
            qint64 sum = 0;
            qint64 count = 0;
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    const QRgb p = picture.pixel(x, y);
                    if (qAlpha(p) != 255)
                        continue;
                    const QRgb g = grab.pixel(ox + x, oy + y);
                    sum += qAbs(qRed(p) - qRed(g)) + qAbs(qGreen(p) - qGreen(g)) +
                           qAbs(qBlue(p) - qBlue(g));
                    ++count;
                }
            }
            if (count > 0)
                best = qMin(best, double(sum) / double(3 * count));
        }
    }
    return best;
}

} // namespace

class TestDieScale : public QObject {
    Q_OBJECT

    QString PreviousDir;
    QString DataDir;
    std::unique_ptr<QWidget> Window;

private Q_SLOTS:
    void initTestCase() {
        const qreal ratio = qApp->devicePixelRatio();
        QVERIFY2(ratio > 1.0 && ratio < 2.0, "meant for a screen between 1 and 2 pixels a point");
        PreviousDir = QDir::currentPath();
        DataDir = QString::fromLocal8Bit(qgetenv("QUINTARO_DATA_DIR"));
        QVERIFY2(!DataDir.isEmpty(), "QUINTARO_DATA_DIR must name the folder with the faces");
        QVERIFY(QDir::setCurrent(DataDir));
        FaceBitmaps::Load();
        Window = std::make_unique<QWidget>();
        Window->resize(300, 400);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
    }

    void cleanupTestCase() {
        Window.reset();
        FaceBitmaps::Free();
        QDir::setCurrent(PreviousDir);
    }

    void cleanup() { qDeleteAll(Window->findChildren<TDie *>()); }

    void showsTheLargerFaceScaledDown_data() {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("first roll") << 4711u;
        QTest::newRow("another roll") << 20240607u;
    }

    void showsTheLargerFaceScaledDown() {
        QFETCH(quint32, seed);
        Random::Seed(seed);
        auto *die = new TDie(20, 60, Window.get());
        die->Roll();
        QTRY_VERIFY(die->isVisible());
        const int k = die->GetValue();
        const qreal ratio = die->devicePixelRatio();
        const QImage grab = die->grab().toImage().convertToFormat(QImage::Format_RGB32);

        // Both faces at the device size of the face on this screen.
        const int device = qRound(kFaceSize * ratio);
        QImageReader reader(DataDir + QStringLiteral("/face%1@2x.bmp").arg(k), "bmp");
        const QImage large = TDie::GlyphOf(reader.read());
        QCOMPARE(large.size(), QSize(2 * kFaceSize, 2 * kFaceSize));
        const QImage small = TDie::GlyphOf(FaceBitmaps::Face(k));
        const QImage down =
            large.scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage up =
            small.scaled(device, device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

        const double toDown = MeanDifference(grab, down);
        const double toUp = MeanDifference(grab, up);
        qInfo("scale %.2f, face %d: mean difference %.2f to the larger face scaled down, "
              "%.2f to the small face scaled up",
              ratio, k, toDown, toUp);
        QVERIFY2(toDown < 1.0, qPrintable(QString::number(toDown)));
        QVERIFY2(toUp > 3.0, qPrintable(QString::number(toUp)));
    }
};

QTEST_MAIN(TestDieScale)
#include "tst_diescale.moc"
