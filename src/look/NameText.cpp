// Quintaro - a dice game. MIT licence, see LICENSE.
#include "NameText.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace {

bool AllLatin1(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// The bytes a piece of a name is stored as: one byte a character when it fits ISO
// 8859-1, else UTF-8. A name read back and stored again gives the same bytes, so the
// text a player sees names one stored name.
std::string Encode(QStringView text) {
    const QByteArray bytes = AllLatin1(text) ? text.toLatin1() : text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Tabs, line breaks and the other control characters come with pasted text and would
// be stored unseen inside the name; a half of a surrogate pair is no character at all.
QString WithoutControls(const QString &typed) {
    QString kept;
    kept.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (c.category() == QChar::Other_Control) {
            continue;
        }
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate()) {
            kept.append(c);
            kept.append(typed[++i]);
            continue;
        }
        if (!c.isSurrogate()) {
            kept.append(c);
        }
    }
    return kept;
}

} // namespace

namespace NameText {

QString Shown(std::string_view stored) {
    const auto size = static_cast<qsizetype>(stored.size());
    const bool multiByte = std::any_of(
        stored.begin(), stored.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; });
    if (multiByte) {
        // Stateless: a sequence cut off at the end is an error, not a pending state. A
        // leading byte order mark is a character of the name like any other.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless |
                                                      QStringConverter::Flag::ConvertInitialBom);
        QString text = utf8(QByteArrayView(stored.data(), size));
        if (!utf8.hasError()) {
            return text;
        }
    }
    return QString::fromLatin1(stored.data(), size);
}

std::string Stored(const QString &typed) {
    const QString text = WithoutControls(typed).normalized(QString::NormalizationForm_C);
    if (AllLatin1(text)) {
        return Encode(QStringView(text).left(static_cast<qsizetype>(kStoredLength)));
    }
    // The longest prefix that ends between two graphemes and fits. Its stored length
    // grows with the prefix (it jumps where the first character beyond ISO 8859-1 makes
    // the whole prefix UTF-8), so the first prefix that does not fit ends the walk.
    std::string kept;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; end = graphemes.toNextBoundary()) {
        std::string bytes = Encode(QStringView(text).left(end));
        if (bytes.size() > kStoredLength) {
            break;
        }
        kept = std::move(bytes);
    }
    return kept;
}

} // namespace NameText
