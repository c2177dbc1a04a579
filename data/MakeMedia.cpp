// Quintaro - a dice game. MIT licence, see LICENSE.
//
// Writes every picture and sound the game ships into the folder given on the command
// line: the six die faces (face1.bmp to face6.bmp) and the same faces at twice the size
// for HiDPI screens (face1@2x.bmp to face6@2x.bmp), the two cues (dice.wav, ding.wav)
// and the application icon (icon16.png to icon256.png at 16, 22, 24, 32, 48, 64, 128 and
// 256 pixels, icon.svg, quintaro.ico).
//
// The files in data/ are the output of this program, committed as made; a test runs it
// again and compares byte for byte. So the output must not depend on the machine: the
// pictures use integer sample counts, the sounds use only + - * / on doubles (no libm
// calls, whose last bit may differ between C libraries) and a fixed pseudo-random
// sequence.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------------------
// Little helpers for binary files.

void Put16(Bytes &out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void Put32(Bytes &out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutBE32(Bytes &out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

void PutText(Bytes &out, const char *text) {
    for (const char *p = text; *p; ++p)
        out.push_back(static_cast<std::uint8_t>(*p));
}

bool WriteFile(const std::string &path, const Bytes &data) {
    std::FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        std::fprintf(stderr, "%s: write failed\n", path.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Pictures. A picture is drawn by a "shader" that tells the colour at one sample point;
// each pixel averages a grid of samples, which antialiases every edge without any
// floating-point result reaching the file except through an integer count.

struct Rgba {
    int r, g, b, a;
};

struct Image {
    int w = 0, h = 0;
    std::vector<Rgba> px; // row 0 is the top row

    Image(int width, int height) : w(width), h(height), px(width * height) {}
    Rgba &At(int x, int y) { return px[y * w + x]; }
    const Rgba &At(int x, int y) const { return px[y * w + x]; }
};

// Samples per pixel along each axis.
constexpr int kGrid = 8;

template <typename Shader> Image Render(int w, int h, Shader shade) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Colours are averaged weighted by alpha, so that a partly covered pixel keeps
            // the colour of what covers it and only its alpha drops.
            long r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kGrid; ++sy) {
                for (int sx = 0; sx < kGrid; ++sx) {
                    const double px = x + (sx + 0.5) / kGrid;
                    const double py = y + (sy + 0.5) / kGrid;
                    const Rgba c = shade(px, py);
                    r += c.r * c.a;
                    g += c.g * c.a;
                    b += c.b * c.a;
                    a += c.a;
                }
            }
            Rgba &out = img.At(x, y);
            if (a == 0) {
                out = {0, 0, 0, 0};
            } else {
                out.r = static_cast<int>((r + a / 2) / a);
                out.g = static_cast<int>((g + a / 2) / a);
                out.b = static_cast<int>((b + a / 2) / a);
                out.a = static_cast<int>((a + kGrid * kGrid / 2) / (kGrid * kGrid));
            }
        }
    }
    return img;
}

// Signed distance-like test for a rounded square: true when (x, y) lies inside the
// square [lo, hi] x [lo, hi] whose corners are rounded with radius rad.
bool InRoundedSquare(double x, double y, double lo, double hi, double rad) {
    if (x < lo || x > hi || y < lo || y > hi)
        return false;
    const double cx = x < lo + rad ? lo + rad : (x > hi - rad ? hi - rad : x);
    const double cy = y < lo + rad ? lo + rad : (y > hi - rad ? hi - rad : y);
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= rad * rad;
}

bool InCircle(double x, double y, double cx, double cy, double rad) {
    const double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= rad * rad;
}

struct Pip {
    double x, y;
};

// Pip centres of face k in the usual layout, on a grid of three positions per axis.
std::vector<Pip> PipsOf(int k, double lo, double mid, double hi) {
    switch (k) {
    case 1:
        return {{mid, mid}};
    case 2:
        return {{hi, lo}, {lo, hi}};
    case 3:
        return {{hi, lo}, {mid, mid}, {lo, hi}};
    case 4:
        return {{lo, lo}, {hi, lo}, {lo, hi}, {hi, hi}};
    case 5:
        return {{lo, lo}, {hi, lo}, {mid, mid}, {lo, hi}, {hi, hi}};
    default:
        return {{lo, lo}, {hi, lo}, {lo, mid}, {hi, mid}, {lo, hi}, {hi, hi}};
    }
}

// --- Die faces ---------------------------------------------------------------------------
//
// The face is shown on a push button, and every pixel of the bottom-left pixel's colour
// is drawn transparent there. The background is a neutral light grey close to a button's
// face, so the few edge pixels that blend toward it sit well on the button; no colour of
// the die itself (warm ivory, a warm brown rim, near-black pips and their blends) has
// three equal channels, so only the outside turns transparent.

constexpr int kFaceSize = 48;
constexpr Rgba kFaceBackground{244, 244, 244, 255};
constexpr Rgba kIvory{253, 250, 238, 255};
constexpr Rgba kRim{150, 132, 104, 255};
constexpr Rgba kPip{34, 28, 30, 255};

// Face k drawn scale times as large as the 48 x 48 picture: the same shapes, sampled on
// a finer pixel grid, so the larger picture is as sharp as the small one and not a copy
// blown up.
Image DrawFace(int k, int scale) {
    const double lo = 1.0, hi = kFaceSize - 1.0;
    // A lone pip is drawn larger, as on real dice.
    const double radius = 8.0, rim = 1.25, pipRadius = k == 1 ? 5.6 : 4.8;
    const std::vector<Pip> pips = PipsOf(k, 13.0, kFaceSize / 2.0, kFaceSize - 13.0);
    const double unit = scale;
    return Render(kFaceSize * scale, kFaceSize * scale, [&](double px, double py) {
        const double x = px / unit, y = py / unit;
        if (!InRoundedSquare(x, y, lo, hi, radius))
            return kFaceBackground;
        if (!InRoundedSquare(x, y, lo + rim, hi - rim, radius - rim))
            return kRim;
        for (const Pip &p : pips) {
            if (InCircle(x, y, p.x, p.y, pipRadius))
                return kPip;
        }
        return kIvory;
    });
}

// 24-bit Windows bitmap, bottom-up rows, no compression.
Bytes EncodeBmp(const Image &img) {
    const std::uint32_t rowBytes = (img.w * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = rowBytes * img.h;
    Bytes out;
    PutText(out, "BM");
    Put32(out, 14 + 40 + pixelBytes); // file size
    Put32(out, 0);                    // reserved
    Put32(out, 14 + 40);              // offset of the pixels
    Put32(out, 40);                   // BITMAPINFOHEADER
    Put32(out, img.w);
    Put32(out, img.h);
    Put16(out, 1);  // planes
    Put16(out, 24); // bits per pixel
    Put32(out, 0);  // BI_RGB
    Put32(out, pixelBytes);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, 0); // palette colours
    Put32(out, 0); // important colours
    for (int y = img.h - 1; y >= 0; --y) {
        std::uint32_t n = 0;
        for (int x = 0; x < img.w; ++x, n += 3) {
            const Rgba &c = img.At(x, y);
            out.push_back(static_cast<std::uint8_t>(c.b));
            out.push_back(static_cast<std::uint8_t>(c.g));
            out.push_back(static_cast<std::uint8_t>(c.r));
        }
        for (; n < rowBytes; ++n)
            out.push_back(0);
    }
    return out;
}

// --- Application icon ----------------------------------------------------------------------
//
// A white die face with four black pips near the corners, on a transparent background;
// a thin dark rim keeps it visible on a white title bar.

constexpr Rgba kTransparent{0, 0, 0, 0};
constexpr Rgba kIconWhite{255, 255, 255, 255};
constexpr Rgba kIconRim{40, 40, 40, 255};
constexpr Rgba kIconPip{0, 0, 0, 255};

// How the die sits on each icon size, in pixels. Rim and pips are fitted to each grid
// by hand: scaling one drawing would leave the small sizes with a blurred rim and pips
// that run together, and the large ones with a heavy rim.
struct IconShape {
    int size;
    double margin;    // free border around the die
    double radius;    // corner radius of the die
    double rim;       // width of the dark rim
    double pipRadius; // radius of a pip
    double pipInset;  // distance of a pip's centre from the picture's edge
};

// Every edge that is straight on the pixel grid (the die's sides, the rim) lies on pixel
// boundaries, and a pip of odd diameter is centred on a pixel, one of even diameter on a
// pixel corner, so that only the rounded corners and the pips' curves are blended.
constexpr IconShape kIconShapes[] = {
    {16, 1.0, 3.0, 1.0, 2.0, 5.0},     {22, 1.0, 4.0, 1.0, 2.5, 6.5},
    {24, 1.0, 4.5, 1.0, 3.0, 7.0},     {32, 1.0, 6.0, 2.0, 3.5, 9.5},
    {48, 2.0, 9.0, 2.0, 5.5, 14.5},    {64, 2.0, 12.0, 3.0, 7.0, 19.0},
    {128, 4.0, 24.0, 5.0, 14.0, 38.0}, {256, 8.0, 48.0, 8.0, 28.0, 76.0},
};

const IconShape &ShapeOf(int size) {
    for (const IconShape &shape : kIconShapes) {
        if (shape.size == size)
            return shape;
    }
    return kIconShapes[0];
}

Image DrawIcon(int size) {
    const IconShape &shape = ShapeOf(size);
    const double s = size;
    const double lo = shape.margin, hi = s - shape.margin;
    const double rad = shape.radius, rim = shape.rim;
    const std::vector<Pip> pips = PipsOf(4, shape.pipInset, s / 2.0, s - shape.pipInset);
    return Render(size, size, [&](double x, double y) {
        if (!InRoundedSquare(x, y, lo, hi, rad))
            return kTransparent;
        if (!InRoundedSquare(x, y, lo + rim, hi - rim, rad - rim))
            return kIconRim;
        for (const Pip &p : pips) {
            if (InCircle(x, y, p.x, p.y, shape.pipRadius))
                return kIconPip;
        }
        return kIconWhite;
    });
}

// The icon as a scalable picture, drawn as the 256 x 256 one is: a rounded square in the
// rim colour, the white face inside it and the four pips.
std::string IconSvg() {
    const IconShape &shape = ShapeOf(256);
    const double s = shape.size;
    auto num = [](double v) {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", v);
        std::string out = text;
        while (out.back() == '0')
            out.pop_back();
        if (out.back() == '.')
            out.pop_back();
        return out;
    };
    auto rect = [&](double lo, double rad, const char *fill) {
        const double side = s - 2 * lo;
        return "  <rect x=\"" + num(lo) + "\" y=\"" + num(lo) + "\" width=\"" + num(side) +
               "\" height=\"" + num(side) + "\" rx=\"" + num(rad) + "\" fill=\"" + fill + "\"/>\n";
    };
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
                      "viewBox=\"0 0 256 256\">\n"
                      "  <title>Quintaro</title>\n";
    svg += rect(shape.margin, shape.radius, "#282828");
    svg += rect(shape.margin + shape.rim, shape.radius - shape.rim, "#ffffff");
    for (const Pip &p : PipsOf(4, shape.pipInset, s / 2.0, s - shape.pipInset))
        svg += "  <circle cx=\"" + num(p.x) + "\" cy=\"" + num(p.y) + "\" r=\"" +
               num(shape.pipRadius) + "\" fill=\"#000000\"/>\n";
    svg += "</svg>\n";
    return svg;
}

std::uint32_t Crc32(const std::uint8_t *data, std::size_t n, std::uint32_t crc = 0) {
    static std::uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int j = 0; j < 8; ++j)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const Bytes &data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutChunk(Bytes &out, const char *type, const Bytes &body) {
    PutBE32(out, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = out.size();
    PutText(out, type);
    out.insert(out.end(), body.begin(), body.end());
    PutBE32(out, Crc32(out.data() + start, out.size() - start));
}

// A zlib stream of one deflate block with the fixed Huffman codes, its repeats found by
// a greedy search over hash chains. The large icons are mostly runs of a few colours, so
// this shrinks them many times over; every step is integer work, so the bytes are the
// same on every machine.
class BitWriter {
public:
    explicit BitWriter(Bytes &out) : Out(out) {}
    // Writes the low n bits of v, first bit first, as deflate packs its header fields.
    void Bits(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            Bit((v >> i) & 1);
    }
    // Writes a Huffman code of n bits, most significant bit first.
    void Code(std::uint32_t code, int n) {
        for (int i = n - 1; i >= 0; --i)
            Bit((code >> i) & 1);
    }
    void Flush() {
        if (Used > 0)
            Out.push_back(static_cast<std::uint8_t>(Acc));
        Acc = 0;
        Used = 0;
    }

private:
    void Bit(std::uint32_t b) {
        Acc |= b << Used;
        if (++Used == 8)
            Flush();
    }
    Bytes &Out;
    std::uint32_t Acc = 0;
    int Used = 0;
};

void PutLiteral(BitWriter &bits, int v) {
    if (v < 144)
        bits.Code(0x30 + v, 8);
    else if (v < 256)
        bits.Code(0x190 + (v - 144), 9);
    else if (v < 280)
        bits.Code(v - 256, 7);
    else
        bits.Code(0xC0 + (v - 280), 8);
}

void PutMatch(BitWriter &bits, int length, int distance) {
    static const int lengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                     15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                     67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                   33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int l = 28;
    while (lengthBase[l] > length)
        --l;
    PutLiteral(bits, 257 + l);
    bits.Bits(static_cast<std::uint32_t>(length - lengthBase[l]), lengthExtra[l]);
    int d = 29;
    while (distBase[d] > distance)
        --d;
    bits.Code(static_cast<std::uint32_t>(d), 5);
    bits.Bits(static_cast<std::uint32_t>(distance - distBase[d]), distExtra[d]);
}

Bytes ZlibCompress(const Bytes &raw) {
    constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kChain = 128;
    constexpr int kHashSize = 1 << 15;
    Bytes out{0x78, 0x01};
    BitWriter bits(out);
    bits.Bits(1, 1); // the last block
    bits.Bits(1, 2); // fixed Huffman codes
    const int n = static_cast<int>(raw.size());
    std::vector<int> head(kHashSize, -1), prev(raw.size(), -1);
    auto hash = [&](int i) {
        return ((raw[i] << 10) ^ (raw[i + 1] << 5) ^ raw[i + 2]) & (kHashSize - 1);
    };
    auto insert = [&](int i) {
        if (i + kMinMatch <= n) {
            const int h = hash(i);
            prev[i] = head[h];
            head[h] = i;
        }
    };
    for (int i = 0; i < n;) {
        int bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= n) {
            int candidate = head[hash(i)];
            for (int steps = 0; candidate >= 0 && i - candidate <= kWindow && steps < kChain;
                 ++steps, candidate = prev[candidate]) {
                int length = 0;
                while (length < kMaxMatch && i + length < n &&
                       raw[candidate + length] == raw[i + length])
                    ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - candidate;
                }
            }
        }
        if (bestLength >= kMinMatch) {
            PutMatch(bits, bestLength, bestDistance);
            for (int k = 0; k < bestLength; ++k)
                insert(i + k);
            i += bestLength;
        } else {
            PutLiteral(bits, raw[i]);
            insert(i);
            ++i;
        }
    }
    PutLiteral(bits, 256); // end of block
    bits.Flush();
    PutBE32(out, Adler32(raw));
    return out;
}

// The PNG filter of each row that makes its bytes smallest (the usual heuristic: least
// sum of the filtered bytes taken as signed), applied to the row.
Bytes FilterRows(const Image &img) {
    const int stride = img.w * 4;
    std::vector<std::uint8_t> above(stride, 0), row(stride);
    Bytes out;
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            const Rgba &c = img.At(x, y);
            row[4 * x] = static_cast<std::uint8_t>(c.r);
            row[4 * x + 1] = static_cast<std::uint8_t>(c.g);
            row[4 * x + 2] = static_cast<std::uint8_t>(c.b);
            row[4 * x + 3] = static_cast<std::uint8_t>(c.a);
        }
        Bytes best;
        long bestCost = -1;
        for (int type = 0; type <= 4; ++type) {
            Bytes filtered(stride);
            long cost = 0;
            for (int i = 0; i < stride; ++i) {
                const int a = i >= 4 ? row[i - 4] : 0, b = above[i], c = i >= 4 ? above[i - 4] : 0;
                int predicted = 0;
                if (type == 1) {
                    predicted = a;
                } else if (type == 2) {
                    predicted = b;
                } else if (type == 3) {
                    predicted = (a + b) / 2;
                } else if (type == 4) {
                    const int p = a + b - c;
                    const int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p,
                              pc = p > c ? p - c : c - p;
                    predicted = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
                }
                filtered[i] = static_cast<std::uint8_t>((row[i] - predicted) & 0xFF);
                cost += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
            }
            if (bestCost < 0 || cost < bestCost) {
                bestCost = cost;
                best.assign(1, static_cast<std::uint8_t>(type));
                best.insert(best.end(), filtered.begin(), filtered.end());
            }
        }
        out.insert(out.end(), best.begin(), best.end());
        above = row;
    }
    return out;
}

// 8-bit RGBA PNG.
Bytes EncodePng(const Image &img) {
    Bytes out{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBE32(ihdr, img.w);
    PutBE32(ihdr, img.h);
    ihdr.push_back(8); // bit depth
    ihdr.push_back(6); // colour type RGBA
    ihdr.push_back(0); // deflate
    ihdr.push_back(0); // adaptive filtering
    ihdr.push_back(0); // no interlace
    PutChunk(out, "IHDR", ihdr);
    PutChunk(out, "IDAT", ZlibCompress(FilterRows(img)));
    PutChunk(out, "IEND", {});
    return out;
}

// One icon image as the ICO format stores it: a 32-bit bottom-up DIB whose height counts
// the colour rows and the AND mask rows together, then the 1-bit AND mask.
Bytes EncodeIcoDib(const Image &img) {
    const std::uint32_t maskRow = (img.w + 31) / 32 * 4;
    Bytes out;
    Put32(out, 40);
    Put32(out, img.w);
    Put32(out, img.h * 2);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, img.w * img.h * 4 + maskRow * img.h);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = img.h - 1; y >= 0; --y) {
        for (int x = 0; x < img.w; ++x) {
            const Rgba &c = img.At(x, y);
            out.push_back(static_cast<std::uint8_t>(c.b));
            out.push_back(static_cast<std::uint8_t>(c.g));
            out.push_back(static_cast<std::uint8_t>(c.r));
            out.push_back(static_cast<std::uint8_t>(c.a));
        }
    }
    for (int y = img.h - 1; y >= 0; --y) {
        Bytes row(maskRow, 0);
        for (int x = 0; x < img.w; ++x) {
            if (img.At(x, y).a == 0)
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

Bytes EncodeIco(const std::vector<Image> &images) {
    Bytes out;
    Put16(out, 0); // reserved
    Put16(out, 1); // icon
    Put16(out, static_cast<std::uint32_t>(images.size()));
    std::vector<Bytes> bodies;
    for (const Image &img : images)
        bodies.push_back(EncodeIcoDib(img));
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        out.push_back(static_cast<std::uint8_t>(images[i].w));
        out.push_back(static_cast<std::uint8_t>(images[i].h));
        out.push_back(0); // no palette
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, 32); // bits per pixel
        Put32(out, static_cast<std::uint32_t>(bodies[i].size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const Bytes &body : bodies)
        out.insert(out.end(), body.begin(), body.end());
    return out;
}

// ---------------------------------------------------------------------------------------
// Sounds: 16-bit PCM, mono, 44100 Hz.

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Fixed pseudo-random sequence (xorshift32), so that the rattle is the same every time.
struct Noise {
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed) {}
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Uniform in [-1, 1).
    double Signed() { return (Next() >> 8) / 8388608.0 - 1.0; }
    // Uniform in [0, 1).
    double Unit() { return (Next() >> 8) / 16777216.0; }
};

// cos(x) from its Taylor series after reducing x to [-pi, pi]: plain arithmetic only, so
// that the result is the same on every machine.
double Cos(double x) {
    const double twoPi = 2 * kPi;
    const long turns = static_cast<long>(x / twoPi);
    x -= turns * twoPi;
    if (x > kPi)
        x -= twoPi;
    if (x < -kPi)
        x += twoPi;
    const double x2 = x * x;
    double term = 1, sum = 1;
    for (int n = 1; n < 20; ++n) {
        term *= -x2 / ((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

// exp(-x) for x >= 0 from its series at a reduced argument, squared back up.
double ExpNeg(double x) {
    int halvings = 0;
    while (x > 0.5) {
        x /= 2;
        ++halvings;
    }
    double term = 1, sum = 1;
    for (int n = 1; n < 20; ++n) {
        term *= -x / n;
        sum += term;
    }
    for (int i = 0; i < halvings; ++i)
        sum *= sum;
    return sum;
}

// A sine oscillator by rotation: two multiplications a sample, no libm.
struct Oscillator {
    double y1, y2, k;
    Oscillator(double freq, double phase) {
        const double w = 2 * kPi * freq / kRate;
        k = 2 * Cos(w);
        // y[n] = sin(w n + phase); sin(a) = cos(a - pi/2).
        y1 = Cos(phase - w - kPi / 2);     // y[-1]
        y2 = Cos(phase - 2 * w - kPi / 2); // y[-2]
    }
    double Next() {
        const double y = k * y1 - y2;
        y2 = y1;
        y1 = y;
        return y;
    }
};

Bytes EncodeWav(const std::vector<double> &samples) {
    Bytes out;
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    PutText(out, "RIFF");
    Put32(out, 36 + dataBytes);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, 1); // mono
    Put32(out, kRate);
    Put32(out, kRate * 2); // bytes per second
    Put16(out, 2);         // block align
    Put16(out, 16);        // bits per sample
    PutText(out, "data");
    Put32(out, dataBytes);
    for (double s : samples) {
        double v = s * 32767.0;
        v = v > 32767.0 ? 32767.0 : (v < -32768.0 ? -32768.0 : v);
        const long q = static_cast<long>(v < 0 ? v - 0.5 : v + 0.5);
        Put16(out, static_cast<std::uint32_t>(q) & 0xFFFF);
    }
    return out;
}

// Scales the whole sound so that its loudest sample reaches peak.
void Normalize(std::vector<double> &samples, double peak) {
    double most = 0;
    for (double s : samples)
        most = s > most ? s : (-s > most ? -s : most);
    if (most > 0) {
        for (double &s : samples)
            s *= peak / most;
    }
}

// The dice rattle: a handful of knocks, close together at first as the dice tumble out
// of the hand, then further apart and softer as they settle. Each knock is a burst of
// noise with two short wooden resonances, fading within a few milliseconds.
std::vector<double> MakeRattle() {
    const int length = kRate / 2; // 0.5 s
    std::vector<double> out(length, 0.0);
    Noise noise(0x51D1CEu);
    double t = 0.012;
    double gain = 1.0;
    for (int knock = 0; t < 0.45; ++knock) {
        const int start = static_cast<int>(t * kRate);
        const double decay = ExpNeg(1.0 / (kRate * (0.0025 + 0.003 * noise.Unit())));
        Oscillator toneA(1800.0 + 1600.0 * noise.Unit(), 2 * kPi * noise.Unit());
        Oscillator toneB(4200.0 + 2500.0 * noise.Unit(), 2 * kPi * noise.Unit());
        const double g = gain * (0.6 + 0.4 * noise.Unit());
        double env = 1.0;
        double lowpass = 0.0;
        for (int i = start; i < length && env > 0.0005; ++i) {
            // A very short rise keeps the knock from clicking digitally.
            const int n = i - start;
            const double rise = n < 20 ? n / 20.0 : 1.0;
            lowpass += 0.45 * (noise.Signed() - lowpass);
            const double s = 0.55 * lowpass + 0.35 * toneA.Next() + 0.2 * toneB.Next();
            out[i] += g * rise * env * s;
            env *= decay;
        }
        // The gaps widen and the knocks soften as the dice come to rest.
        t += 0.018 + 0.012 * knock * noise.Unit() + 0.01 * noise.Unit();
        gain *= 0.86;
    }
    Normalize(out, 0.7);
    // Fade the last 10 ms so the file ends in silence.
    const int fade = kRate / 100;
    for (int i = 0; i < fade; ++i)
        out[length - 1 - i] *= static_cast<double>(i) / fade;
    return out;
}

// The ding: a small bell, a fundamental with the inharmonic partials of a bell, the high
// ones dying first.
std::vector<double> MakeDing() {
    const int length = kRate * 45 / 100; // 0.45 s
    std::vector<double> out(length, 0.0);
    struct Partial {
        double ratio, level, seconds;
    };
    const Partial partials[] = {
        {1.0, 1.0, 0.16},   {2.0, 0.35, 0.09},  {2.76, 0.45, 0.07},
        {5.40, 0.25, 0.04}, {8.93, 0.1, 0.025},
    };
    const double fundamental = 1318.51; // E6
    for (const Partial &p : partials) {
        Oscillator osc(fundamental * p.ratio, 0.0);
        const double decay = ExpNeg(1.0 / (kRate * p.seconds));
        double env = p.level;
        for (int i = 0; i < length; ++i) {
            out[i] += env * osc.Next();
            env *= decay;
        }
    }
    // A 3 ms strike rather than a step, and a 20 ms fade to silence at the end.
    const int attack = kRate * 3 / 1000;
    for (int i = 0; i < attack; ++i)
        out[i] *= static_cast<double>(i) / attack;
    const int fade = kRate / 50;
    for (int i = 0; i < fade; ++i)
        out[length - 1 - i] *= static_cast<double>(i) / fade;
    Normalize(out, 0.6);
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = true;
    for (int k = 1; k <= 6; ++k) {
        const std::string face = dir + "face" + std::to_string(k);
        ok = WriteFile(face + ".bmp", EncodeBmp(DrawFace(k, 1))) && ok;
        ok = WriteFile(face + "@2x.bmp", EncodeBmp(DrawFace(k, 2))) && ok;
    }
    for (const IconShape &shape : kIconShapes) {
        const std::string name = dir + "icon" + std::to_string(shape.size) + ".png";
        ok = WriteFile(name, EncodePng(DrawIcon(shape.size))) && ok;
    }
    const std::string svg = IconSvg();
    ok = WriteFile(dir + "icon.svg", Bytes(svg.begin(), svg.end())) && ok;
    ok = WriteFile(dir + "quintaro.ico", EncodeIco({DrawIcon(16), DrawIcon(32)})) && ok;
    ok = WriteFile(dir + "dice.wav", EncodeWav(MakeRattle())) && ok;
    ok = WriteFile(dir + "ding.wav", EncodeWav(MakeDing())) && ok;
    return ok ? 0 : 1;
}
