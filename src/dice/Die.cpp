// Quintaro - a dice game. MIT licence, see LICENSE.
#include "Die.h"

#include "FocusMarks.h"
#include "Random.h"

#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QString>

#include <array>

namespace {

constexpr int kDieSize = 55;
// Distance between the Rolled and the Saved column.
constexpr int kSavedShift = 100;
// The focus frame's distance from the button's edge.
constexpr int kFocusInset = 1;

std::array<QImage, 6> Faces;
std::array<QImage, 6> Faces2x;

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
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer, "bmp");
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        *why = name + QStringLiteral(" is not a valid bitmap: ") + reader.errorString();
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

void TDie::SetGlyph(int k) {
    Glyph = GlyphOf(FaceBitmaps::Face(k));
    Glyph2x = GlyphOf(FaceBitmaps::Face2x(k));
    // The icon holds both pictures; on a screen of two device pixels a point it takes the
    // larger one and draws it 1:1, elsewhere the smaller one, scaling only when the screen
    // needs a size it does not have.
    QIcon icon(QPixmap::fromImage(Glyph));
    if (!Glyph2x.isNull())
        icon.addPixmap(QPixmap::fromImage(Glyph2x));
    setIconSize(Glyph.size());
    setIcon(icon);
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
    }
    ShowStateToReaders();
}

namespace FaceBitmaps {

void Load() {
    for (int k = 1; k <= 6; ++k) {
        // No folder in the name: the faces are looked for in the current directory.
        QString why;
        QImage face = ReadBitmap(QStringLiteral("face%1.bmp").arg(k), &why);
        if (face.isNull())
            throw EFaceLoadError(why.toStdString());
        Faces[k - 1] = std::move(face);
    }
    // The larger faces are a nicety for HiDPI screens: one that is missing, damaged or not
    // exactly twice its face's size is left out, and the die then scales the small one.
    // They are read only after all six faces, so a failed start-up opens none of them.
    for (int k = 1; k <= 6; ++k) {
        QString why;
        QImage face = ReadBitmap(QStringLiteral("face%1@2x.bmp").arg(k), &why);
        if (face.size() == Faces[k - 1].size() * 2) {
            // Two device pixels a point, as Qt marks a picture named @2x.
            face.setDevicePixelRatio(2.0);
            Faces2x[k - 1] = std::move(face);
        }
    }
}

void Free() {
    for (QImage &face : Faces)
        face = QImage();
    for (QImage &face : Faces2x)
        face = QImage();
}

const QImage &Face(int k) {
    if (k < 1 || k > 6)
        throw std::out_of_range("face number out of range");
    return Faces[k - 1];
}

const QImage &Face2x(int k) {
    if (k < 1 || k > 6)
        throw std::out_of_range("face number out of range");
    return Faces2x[k - 1];
}

} // namespace FaceBitmaps
