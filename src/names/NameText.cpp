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
// 8859-1, the form a roster's one-byte names are read in, unless those bytes would read
// back as other text (they happen to be well-formed UTF-8: "Ã©" typed is C3 A9, which
// reads "é"); otherwise UTF-8. The bytes stored read back as the text that was stored,
// so a text on screen names one stored name. The other way round does not always hold:
// bytes another program wrote (the UTF-8 of an all-Latin-1 name, a name not in normal
// form C) read as a text that is stored as other bytes.
std::string Encode(QStringView text) {
    if (AllLatin1(text)) {
        const QByteArray latin1 = text.toLatin1();
        std::string bytes(latin1.constData(), static_cast<std::size_t>(latin1.size()));
        if (NameText::Shown(bytes) == text) {
            return bytes;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Tabs, line breaks and the other control characters come with pasted text and would
// be stored unseen inside the name, and so would the invisible characters that make a
// name look like another (IsUnseenNameCharacter); a half of a surrogate pair is no
// character at all.
QString WithoutControls(const QString &typed) {
    QString kept;
    kept.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        if (IsUnseenNameCharacter(c.unicode())) {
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

// The text as it is kept of what was typed: without those characters, in normal form C.
QString Cleaned(const QString &typed) {
    return WithoutControls(typed).normalized(QString::NormalizationForm_C);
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
    const QString text = Cleaned(typed);
    // The longest prefix that ends between two graphemes and fits. A character takes at
    // least as many bytes as UTF-16 units, so no prefix longer than 30 units fits; below
    // that a longer prefix may take fewer bytes than a shorter one (a byte that is not
    // UTF-8 lets the whole prefix be ISO 8859-1 again), so every one is tried.
    std::string kept;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype end = graphemes.toNextBoundary();
         end > 0 && end <= static_cast<qsizetype>(kStoredLength);
         end = graphemes.toNextBoundary()) {
        std::string bytes = Encode(QStringView(text).left(end));
        if (bytes.size() <= kStoredLength) {
            kept = std::move(bytes);
        }
    }
    return kept;
}

bool FirstCharacterTooLong(const QString &typed) {
    return !Cleaned(typed).isEmpty() && Stored(typed).empty();
}

} // namespace NameText
