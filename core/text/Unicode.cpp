#include "core/text/Unicode.h"

#include <QChar>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <unicode/uchar.h>

#include <algorithm>

namespace Unicode {

QString fromUtf8(QByteArrayView bytes)
{
    if (bytes.isValidUtf8()) {
        // QString::fromUtf8 takes a leading U+FEFF for a byte order mark and drops it; here
        // it is a character like any other.
        if (!bytes.startsWith("\xEF\xBB\xBF"))
            return QString::fromUtf8(bytes);
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(bytes);
    }

    QString text;
    text.reserve(bytes.size());
    const auto *at = reinterpret_cast<const uchar *>(bytes.data());
    const auto *end = at + bytes.size();
    while (at < end) {
        const uchar lead = *at;
        if (lead < 0x80) {
            text.append(QChar(lead));
            ++at;
            continue;
        }
        // Length and the allowed range of the second byte (well-formed sequences table).
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        if (length == 0) {
            text.append(QChar::ReplacementCharacter);
            ++at;
            continue;
        }
        char32_t code = lead & (0xFF >> (length + 1));
        int taken = 1;
        for (; taken < length && at + taken < end; ++taken) {
            const uchar next = at[taken];
            const uchar min = taken == 1 ? low : 0x80;
            const uchar max = taken == 1 ? high : 0xBF;
            if (next < min || next > max)
                break;
            code = (code << 6) | (next & 0x3F);
        }
        if (taken == length)
            text.append(QChar::fromUcs4(code)); // never drops U+FEFF, unlike QString::fromUcs4
        else
            text.append(QChar::ReplacementCharacter); // the maximal subpart, as one
        at += taken;
    }
    return text;
}

qsizetype graphemeCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // In ASCII text every character is a grapheme of its own, but CR LF is one.
    qsizetype crlf = 0;
    bool ascii = true;
    for (qsizetype k = 0; ascii && k < text.size(); ++k) {
        const char16_t unit = text[k].unicode();
        ascii = unit < 0x80;
        crlf += unit == u'\n' && k > 0 && text[k - 1] == u'\r';
    }
    if (ascii)
        return text.size() - crlf;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QStringList graphemes(const QString &text)
{
    QStringList clusters;
    if (text.isEmpty())
        return clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype end;
    while ((end = finder.toNextBoundary()) != -1) {
        clusters.append(text.mid(start, end - start));
        start = end;
    }
    return clusters;
}

QString prefixGraphemes(const QString &text, qsizetype maxGraphemes)
{
    if (maxGraphemes <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype i = 0; i < maxGraphemes; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        end = next;
    }
    return text.left(end);
}

bool isValidUtf16Offset(const QString &text, qsizetype offset)
{
    if (offset < 0 || offset > text.size())
        return false;
    if (offset == 0 || offset == text.size())
        return true;
    return !(text.at(offset - 1).isHighSurrogate() && text.at(offset).isLowSurrogate());
}

bool isGraphemeBoundary(const QString &text, qsizetype offset)
{
    if (offset < 0 || offset > text.size())
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(offset);
    return finder.isAtBoundary();
}

qsizetype lastGraphemeBoundary(QStringView text, qsizetype from, qsizetype limit)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    limit = std::min(limit, text.size());
    if (limit <= from)
        return from == text.size() ? from : lastGraphemeBoundary(text, from, from + 1);
    if (limit == text.size())
        return limit;
    // Between two ASCII characters there is always a boundary, but inside CR LF.
    const char16_t before = text[limit - 1].unicode();
    const char16_t after = text[limit].unicode();
    if (before < 0x80 && after < 0x80 && !(before == u'\r' && after == u'\n'))
        return limit;
    // A boundary depends on the characters before it back to the last boundary (`from`
    // at the latest) and on the one after it, which may be a surrogate pair.
    const QStringView window = text.sliced(from, std::min(text.size(), limit + 2) - from);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(limit - from);
    if (finder.isAtBoundary())
        return limit;
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous > 0)
        return from + previous;
    // One cluster from `from` past the limit: it stays whole.
    QTextBoundaryFinder whole(QTextBoundaryFinder::Grapheme, text.sliced(from));
    const qsizetype end = whole.toNextBoundary();
    return end > 0 ? from + end : text.size();
}

QString lowercased(const QString &text)
{
    // ASCII text maps letter by letter; QString's general mapping (the locale-independent
    // Unicode default mapping) looks every character up in its tables, which the word
    // statistics over a year of texts noticed.
    QString result;
    for (qsizetype k = 0; k < text.size(); ++k) {
        const char16_t unit = text[k].unicode();
        if (unit >= 0x80)
            return text.toLower();
        if (unit >= u'A' && unit <= u'Z') {
            if (result.isNull())
                result = text;
            result[k] = QChar(unit + (u'a' - u'A'));
        }
    }
    return result.isNull() ? text : result;
}

QString uppercased(const QString &text)
{
    return text.toUpper();
}

QString capitalizedFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end).toUpper() + text.mid(end);
}

QString nfc(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool equal(const QString &a, const QString &b)
{
    return a == b || nfc(a) == nfc(b);
}

bool equal(const QStringList &a, const QStringList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k) {
        if (!equal(a[k], b[k]))
            return false;
    }
    return true;
}

bool equal(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || equal(*a, *b);
}

bool equal(const std::optional<QStringList> &a, const std::optional<QStringList> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || equal(*a, *b);
}

bool equalIgnoringCase(const QString &a, const QString &b)
{
    return caselessKey(a) == caselessKey(b);
}

int compare(const QString &a, const QString &b)
{
    const QString x = nfc(a);
    const QString y = nfc(b);
    // Compare by code point: walk both as UTF-32.
    const QList<uint> cx = x.toUcs4();
    const QList<uint> cy = y.toUcs4();
    const qsizetype n = std::min(cx.size(), cy.size());
    for (qsizetype k = 0; k < n; ++k) {
        if (cx[k] != cy[k])
            return cx[k] < cy[k] ? -1 : 1;
    }
    if (cx.size() == cy.size())
        return 0;
    return cx.size() < cy.size() ? -1 : 1;
}

bool less(const QString &a, const QString &b)
{
    return compare(a, b) < 0;
}

QString equivalenceKey(const QString &text)
{
    return nfc(text);
}

QString caselessKey(const QString &text)
{
    return nfc(lowercased(text));
}

bool isWhitespace(char32_t c)
{
    return c == 0x09 || QChar::category(c) == QChar::Separator_Space;
}

bool isNewline(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isWhitespaceOrNewline(char32_t c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    const auto category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

bool isLetter(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool isDecimalDigit(char32_t c)
{
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool isPunctuation(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
        return true;
    default:
        return false;
    }
}

bool isAlphanumeric(char32_t c)
{
    if (isLetter(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isAlphabetic(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

namespace {

// Tab and the line breaks (LF, and the CR of a CRLF) stay.
bool isKeptUnit(char16_t unit)
{
    return unit >= 0x20 || unit == u'\t' || unit == u'\n' || unit == u'\r';
}

} // namespace

QString withoutControls(const QString &text)
{
    // A text without them is handed back as it is (shared, not copied).
    if (std::all_of(text.cbegin(), text.cend(), [](QChar ch) { return isKeptUnit(ch.unicode()); }))
        return text;
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        if (isKeptUnit(ch.unicode()))
            kept.append(ch);
    }
    return kept;
}


QString trimmed(const QString &text, bool (*inClass)(char32_t))
{
    const QList<uint> units = text.toUcs4();
    qsizetype begin = 0;
    qsizetype end = units.size();
    while (begin < end && inClass(units[begin]))
        ++begin;
    while (end > begin && inClass(units[end - 1]))
        --end;
    if (begin == 0 && end == units.size())
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(units.constData() + begin), end - begin);
}

QString trimmedWhitespace(const QString &text)
{
    return trimmed(text, &isWhitespace);
}

QString trimmedWhitespaceAndNewlines(const QString &text)
{
    return trimmed(text, &isWhitespaceOrNewline);
}

bool isBlank(const QString &text)
{
    // Walks the UTF-16 units in place and stops at the first mark, so a long text costs
    // no more than its blank start. A pair makes one code point; a lone surrogate counts
    // as U+FFFD, as in a conversion.
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char16_t unit = text.at(at).unicode();
        char32_t c = unit;
        if (QChar::isSurrogate(unit)) {
            c = QChar::ReplacementCharacter;
            if (QChar::isHighSurrogate(unit) && at + 1 < size && QChar::isLowSurrogate(text.at(at + 1).unicode()))
                c = QChar::surrogateToUcs4(unit, text.at(++at).unicode());
        }
        if (!isWhitespaceOrNewline(c))
            return false;
    }
    return true;
}

TrimmedMargins whitespaceAndNewlineMargins(const QString &text)
{
    const QString core = trimmedWhitespaceAndNewlines(text);
    if (core.isEmpty())
        return {text, {}};
    // The core starts with a character that is not white space, so its first occurrence
    // is right after the leading margin.
    const qsizetype begin = text.indexOf(core);
    return {text.left(begin), text.mid(begin + core.size())};
}

bool isEmoji(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI);
}

bool isEmojiPresentation(char32_t c)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
}

} // namespace Unicode
