// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Die.h"

#include "Random.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <array>

namespace {

constexpr int kDieSize = 55;
// Distance between the Rolled and the Saved column.
constexpr int kSavedShift = 100;

std::array<QImage, 6> Faces;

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

// The shipped faces are uncompressed 24-bit bitmaps with the common 40-byte header.
// Those are decoded here, into the very picture the bitmap reader would make: going
// through QImageReader would first have Qt look for and load every image-format plugin
// on the system, which costs more than the six pictures themselves, before the first
// window. Any other kind of file (other depths, compression, newer headers, odd
// offsets, or not a bitmap at all) returns a null image and is left to the reader, so
// what is accepted and what is refused stays the reader's decision. The caller has
// made sure the pixel data is complete.
QImage DecodePlainBitmap(const QByteArray &data) {
    constexpr int kFileHeader = 14;
    constexpr std::uint32_t kInfoHeader = 40;
    constexpr std::int64_t kMaxSide = 16384;
    if (data.size() < kFileHeader + std::int64_t(kInfoHeader) || !data.startsWith("BM") ||
        Le(data, kFileHeader, 4) != kInfoHeader)
        return QImage();
    const std::uint32_t offBits = Le(data, 10, 4);
    const std::int64_t width = static_cast<std::int32_t>(Le(data, 18, 4));
    const std::int64_t height = static_cast<std::int32_t>(Le(data, 22, 4));
    const std::uint32_t planes = Le(data, 26, 2);
    const std::uint32_t bpp = Le(data, 28, 2);
    const std::uint32_t compression = Le(data, 30, 4);
    const std::uint32_t colours = Le(data, 46, 4);
    const std::int64_t rows = height < 0 ? -height : height;
    if (planes != 1 || bpp != 24 || compression != 0 || colours != 0 ||
        offBits < kFileHeader + kInfoHeader || width <= 0 || width > kMaxSide || rows == 0 ||
        rows > kMaxSide)
        return QImage();
    const std::int64_t rowBytes = (width * 24 + 31) / 32 * 4;
    if (data.size() < std::int64_t(offBits) + rowBytes * rows)
        return QImage();
    // A picture larger than the reader would allocate is left to the reader to refuse.
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb > 0 && width * rows * 4 > std::int64_t(limitMb) * 1024 * 1024)
        return QImage();

    QImage image(static_cast<int>(width), static_cast<int>(rows), QImage::Format_RGB32);
    if (image.isNull())
        return QImage();
    image.setDotsPerMeterX(static_cast<std::int32_t>(Le(data, 38, 4)));
    image.setDotsPerMeterY(static_cast<std::int32_t>(Le(data, 42, 4)));
    const auto *pixels = reinterpret_cast<const std::uint8_t *>(data.constData()) + offBits;
    for (std::int64_t r = 0; r < rows; ++r) {
        // Rows are stored bottom-up unless the height is negative.
        const std::uint8_t *in = pixels + r * rowBytes;
        auto *out = reinterpret_cast<QRgb *>(
            image.scanLine(static_cast<int>(height < 0 ? r : rows - 1 - r)));
        for (std::int64_t x = 0; x < width; ++x, in += 3)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return image;
}

} // namespace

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

void TDie::SetGlyph(const QImage &face) {
    Glyph = GlyphOf(face);
    setIconSize(Glyph.size());
    setIcon(QIcon(QPixmap::fromImage(Glyph)));
}

void TDie::Roll() {
    if (State != dsHidden)
        return;
    hide();
    const std::int32_t k = Random::Below(6) + 1;
    SetGlyph(FaceBitmaps::Face(k));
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
    }
    ShowStateToReaders();
}

namespace FaceBitmaps {

void Load() {
    for (int k = 1; k <= 6; ++k) {
        // No folder in the name: the faces are looked for in the current directory.
        const QString name = QStringLiteral("face%1.bmp").arg(k);
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            throw EFaceLoadError("Cannot open " + name.toStdString() + ": " +
                                 file.errorString().toStdString());
        const QByteArray data = file.readAll();
        file.close();
        if (!PixelsComplete(data))
            throw EFaceLoadError(name.toStdString() +
                                 " is not a valid bitmap: its pixel data is cut short");
        QImage face = DecodePlainBitmap(data);
        if (face.isNull()) {
            QBuffer buffer;
            buffer.setData(data);
            // Only a Windows bitmap will do, whatever the content looks like.
            QImageReader reader(&buffer, "bmp");
            reader.setDecideFormatFromContent(false);
            face = reader.read();
            if (face.isNull())
                throw EFaceLoadError(name.toStdString() + " is not a valid bitmap: " +
                                     reader.errorString().toStdString());
        }
        Faces[k - 1] = std::move(face);
    }
}

void Free() {
    for (QImage &face : Faces)
        face = QImage();
}

const QImage &Face(int k) {
    if (k < 1 || k > 6)
        throw std::out_of_range("face number out of range");
    return Faces[k - 1];
}

} // namespace FaceBitmaps
