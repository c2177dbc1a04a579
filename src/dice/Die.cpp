// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Die.h"
#include "Announce.h"

#include "FocusMarks.h"
#include "Random.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <memory>
#include <utility>

namespace {

constexpr int kDieSize = 55;
// Distance between the Rolled and the Saved column.
constexpr int kSavedShift = 100;
// The focus frame's distance from the button's edge.
constexpr int kFocusInset = 1;

std::array<QImage, 6> Faces;
std::array<QImage, 6> Faces2x;
// Which larger faces have been looked for since the last Load.
std::array<bool, 6> Tried2x{};
// The folder each face was read from, as a prefix of its name: empty for the current one.
// A face's larger picture is taken from the same folder, so that a player's own face is
// not shown as the shipped one on a HiDPI screen.
std::array<QString, 6> Folders;

// The name of face k's file, or of its picture at twice the size.
QString FaceName(int k, bool large) {
    return QStringLiteral("face%1%2.bmp").arg(k).arg(large ? QStringLiteral("@2x") : QString());
}

std::uint32_t Le(const QByteArray &data, int at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(data.at(at + i));
    return v;
}

// The bitmap reader takes a file that ends before its last row and fills the missing
// rows with whatever the memory held; such a file is not a valid bitmap. For the
// uncompressed kinds the header tells how long the pixel data must be. Anything else is
// left to the reader.
bool PixelsComplete(const QByteArray &data) {
    constexpr int kFileHeader = 14;
    if (data.size() < kFileHeader + 4 || !data.startsWith("BM"))
        return true;
    const std::uint32_t offBits = Le(data, 10, 4);
    const std::uint32_t infoSize = Le(data, kFileHeader, 4);
    std::int64_t width = 0, height = 0, bpp = 0;
    std::uint32_t compression = 0;
    if (infoSize == 12 && data.size() >= kFileHeader + 12) {
        width = Le(data, 18, 2);
        height = Le(data, 20, 2);
        bpp = Le(data, 24, 2);
    } else if (infoSize >= 40 && data.size() >= kFileHeader + 40) {
        width = static_cast<std::int32_t>(Le(data, 18, 4));
        height = static_cast<std::int32_t>(Le(data, 22, 4));
        bpp = Le(data, 28, 2);
        compression = Le(data, 30, 4);
    } else {
        return true;
    }
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (!uncompressed || width <= 0)
        return true;
    // Header fields are 32 bits at most, so a row's size fits 64 bits; the size of all
    // rows may not, hence the division instead of a product.
    const std::int64_t rowBytes = (width * bpp + 31) / 32 * 4;
    const std::int64_t rows = height < 0 ? -height : height;
    const std::int64_t available = data.size() - std::int64_t(offBits);
    if (available < 0)
        return false;
    return rows == 0 || rowBytes <= available / rows;
}

// The plain kind of bitmap every face is stored as (the basic header, 24 bits a pixel,
// uncompressed), read straight into an image: the general reader takes several times as
// long over it, on the way to the first frame. A null image for any other kind. The
// data is known to hold all its rows (PixelsComplete).
QImage ReadPlainBitmap(const QByteArray &data) {
    constexpr int kFileHeader = 14;
    constexpr int kInfoHeader = 40;
    constexpr std::int64_t kMaxSide = 1 << 15;
    if (data.size() < kFileHeader + kInfoHeader || !data.startsWith("BM"))
        return QImage();
    const std::uint32_t offBits = Le(data, 10, 4);
    const auto width = static_cast<std::int32_t>(Le(data, 18, 4));
    const auto height = static_cast<std::int32_t>(Le(data, 22, 4));
    if (Le(data, kFileHeader, 4) != kInfoHeader || Le(data, 26, 2) != 1 || Le(data, 28, 2) != 24 ||
        Le(data, 30, 4) != 0 || offBits < kFileHeader + kInfoHeader || width <= 0 ||
        width > kMaxSide || height == 0 || height < -kMaxSide || height > kMaxSide)
        return QImage();
    const int rows = height < 0 ? -height : height;
    const std::int64_t rowBytes = (std::int64_t(width) * 24 + 31) / 32 * 4;
    if (std::int64_t(offBits) + rowBytes * rows > data.size())
        return QImage();
    QImage image(width, rows, QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    const auto *pixels = reinterpret_cast<const std::uint8_t *>(data.constData()) + offBits;
    for (int y = 0; y < rows; ++y) {
        // Rows are stored from the bottom up, or from the top down with a negative height.
        const std::uint8_t *in = pixels + rowBytes * (height < 0 ? y : rows - 1 - y);
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    image.setDotsPerMeterX(static_cast<std::int32_t>(Le(data, 38, 4)));
    image.setDotsPerMeterY(static_cast<std::int32_t>(Le(data, 42, 4)));
    return image;
}

// Reads one Windows bitmap, whatever its content looks like; a null image with the reason
// when it is no valid one.
QImage ReadBitmap(const QString &name, QString *why) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("Cannot open %1: %2").arg(name, file.errorString());
        return QImage();
    }
    const QByteArray data = file.readAll();
    file.close();
    if (!PixelsComplete(data)) {
        *why = name + QStringLiteral(" is not a valid bitmap: its pixel data is cut short");
        return QImage();
    }
    if (QImage plain = ReadPlainBitmap(data); !plain.isNull())
        return plain;
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "bmp");
    // Read as a bitmap and nothing else: no image-format plug-in is asked, or even
    // loaded, to look at the content first.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        *why = name + QStringLiteral(" is not a valid bitmap: ") + reader.errorString();
    return image;
}

// The face on the button as the screen needs it: on one device pixel a point the small
// face as it is; on more the larger face, scaled smoothly to the device pixels the face
// covers (down at one and a quarter or one and a half, not at all at twice), and the
// small one only when there is no larger one.
class TFaceIconEngine : public QIconEngine {
public:
    explicit TFaceIconEngine(std::shared_ptr<TFacePictures> pictures)
        : Pictures(std::move(pictures)) {}

    QIconEngine *clone() const override { return new TFaceIconEngine(Pictures); }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        return Pictures->Small.size().boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {Pictures->Small.size()};
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // size is in device pixels: the icon's size times scale.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const QImage &small = Pictures->Small;
        if (small.isNull() || size.isEmpty())
            return QPixmap();
        const QImage &large = scale > 1.0 ? Pictures->Large2x() : Pictures->Large;
        const QImage &source = scale > 1.0 && !large.isNull() ? large : small;
        // No wider than the face asked for, in the face's own proportions.
        const QSize target = (small.size() * scale).boundedTo(size);
        if (Cached.isNull() || CachedSize != target || CachedScale != scale || CachedMode != mode ||
            CachedFrom != source.cacheKey()) {
            QImage picture = source.size() == target ? source
                                                     : source.scaled(target, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation);
            picture.setDevicePixelRatio(1.0);
            QPixmap made = QPixmap::fromImage(picture);
            if (mode == QIcon::Disabled) {
                QStyleOption option;
                option.palette = QGuiApplication::palette();
                made = QApplication::style()->generatedIconPixmap(mode, made, &option);
            }
            Cached = made;
            CachedSize = target;
            CachedScale = scale;
            CachedMode = mode;
            CachedFrom = source.cacheKey();
        }
        QPixmap result = Cached;
        result.setDevicePixelRatio(scale);
        return result;
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        const QPixmap picture = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        const QSizeF shown = QSizeF(picture.size()) / ratio;
        painter->drawPixmap(QRectF(QPointF(rect.x() + (rect.width() - shown.width()) / 2,
                                           rect.y() + (rect.height() - shown.height()) / 2),
                                   shown),
                            picture, QRectF(picture.rect()));
    }

private:
    std::shared_ptr<TFacePictures> Pictures;
    QPixmap Cached;
    QSize CachedSize;
    qreal CachedScale = 0;
    QIcon::Mode CachedMode = QIcon::Normal;
    qint64 CachedFrom = 0;
};

} // namespace

const QImage &TFacePictures::Large2x() {
    if (!TriedLarge) {
        TriedLarge = true;
        Large = TDie::GlyphOf(FaceBitmaps::Face2x(Face));
    }
    return Large;
}

TDie::TDie(int left, int top, QWidget *parent) : QPushButton(parent), HomeLeft(left) {
    setGeometry(left, top, kDieSize, kDieSize);
    // Enter clicks a focused die as Space does, like any push button the player knows.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, &TDie::Toggle);
    ShowStateToReaders();
}

void TDie::ShowStateToReaders() {
    // The button has no text, so without a name a screen reader would say only "button".
    const QString column = State == dsSaved ? QStringLiteral("Saved") : QStringLiteral("Rolled");
    setAccessibleName(Value > 0 ? QStringLiteral("%1, %2").arg(Value).arg(column) : column);
}

QImage TDie::GlyphOf(const QImage &face) {
    if (face.isNull())
        return QImage();
    QImage glyph = face.convertToFormat(QImage::Format_ARGB32);
    const QRgb clear = glyph.pixel(0, glyph.height() - 1) & RGB_MASK;
    for (int y = 0; y < glyph.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(glyph.scanLine(y));
        for (int x = 0; x < glyph.width(); ++x) {
            if ((line[x] & RGB_MASK) == clear)
                line[x] = clear; // alpha 0
        }
    }
    return glyph;
}

void TDie::SetGlyph(int k) {
    auto pictures = std::make_shared<TFacePictures>();
    pictures->Face = k;
    pictures->Small = GlyphOf(FaceBitmaps::Face(k));
    Pictures = pictures;
    // Where the die stands on a HiDPI screen now, it takes its copy of the larger face at
    // once; elsewhere the larger face is not even read until a screen needs it.
    if (devicePixelRatio() > 1.0)
        pictures->Large2x();
    setIconSize(pictures->Small.size());
    setIcon(QIcon(new TFaceIconEngine(pictures)));
}

void TDie::paintEvent(QPaintEvent *event) {
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // The style's own focus mark on a button is faint; a keyboard player must see at a
    // glance which die Space moves. The game's focus mark just inside the button's edge,
    // clear of the face.
    QPainter painter(this);
    FocusMarks::Draw(painter, rect().adjusted(kFocusInset, kFocusInset, -kFocusInset, -kFocusInset),
                     palette().color(QPalette::ButtonText));
}

void TDie::Roll() {
    if (State != dsHidden)
        return;
    hide();
    const std::int32_t k = Random::Below(6) + 1;
    SetGlyph(k);
    State = dsRolled;
    Value = k;
    ShowStateToReaders();
    // A hidden die always stands in the Rolled column, so it comes up there.
    show();
}

void TDie::PickUp() {
    if (State != dsRolled)
        return;
    hide();
    State = dsHidden;
}

void TDie::Unsave() {
    if (State != dsSaved)
        return;
    move(x() - kSavedShift, y());
    State = dsRolled;
    ShowStateToReaders();
}

void TDie::Toggle() {
    if (State == dsRolled) {
        move(x() + kSavedShift, y());
        State = dsSaved;
    } else if (State == dsSaved) {
        move(x() - kSavedShift, y());
        State = dsRolled;
    } else {
        return;
    }
    ShowStateToReaders();
    // The focus stays on the die, so a reader is told its new column.
    Announce::Say(*this, accessibleName());
}

namespace FaceBitmaps {

void Load(const TFind &find) {
    Free();
    for (int k = 1; k <= 6; ++k) {
        QString why;
        const QString name = FaceName(k, false);
        const QString path = find ? find(name) : name;
        Folders[k - 1] = path.left(path.size() - name.size());
        QImage face = ReadBitmap(path, &why);
        if (face.isNull())
            throw EFaceLoadError(why.toStdString());
        Faces[k - 1] = std::move(face);
    }
    // The larger faces are read only where a screen needs them (Face2x), not here: at one
    // device pixel a point they would be most of the bytes read and never shown.
}

void Free() {
    for (QImage &face : Faces)
        face = QImage();
    for (QImage &face : Faces2x)
        face = QImage();
    Tried2x.fill(false);
}

const QImage &Face(int k) {
    if (k < 1 || k > 6)
        throw std::out_of_range("face number out of range");
    return Faces[k - 1];
}

const QImage &Face2x(int k) {
    if (k < 1 || k > 6)
        throw std::out_of_range("face number out of range");
    // Read once, at the first need; a file that is missing, damaged or not exactly twice
    // its face's size is left out, and the die then scales the small face.
    if (!Tried2x[k - 1] && !Faces[k - 1].isNull()) {
        Tried2x[k - 1] = true;
        QString why;
        QImage face = ReadBitmap(Folders[k - 1] + FaceName(k, true), &why);
        if (face.size() == Faces[k - 1].size() * 2) {
            // Two device pixels a point, as Qt marks a picture named @2x.
            face.setDevicePixelRatio(2.0);
            Faces2x[k - 1] = std::move(face);
        }
    }
    return Faces2x[k - 1];
}

} // namespace FaceBitmaps
