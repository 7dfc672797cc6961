// Which parts of a text are drawn as emoji, for Unicode.h: the per-run choice that text
// shaping makes between the text font and an emoji font.
#include "core/text/Unicode.h"

#include <unicode/uchar.h>

#include <optional>

namespace {

constexpr char32_t zeroWidthJoiner = 0x200D;
constexpr char32_t textSelector = 0xFE0E;
constexpr char32_t emojiSelector = 0xFE0F;
constexpr char32_t keycapMark = 0x20E3;
constexpr char32_t cancelTag = 0xE007F;

bool isKeycapBase(char32_t c)
{
    return (c >= U'0' && c <= U'9') || c == U'#' || c == U'*';
}

bool isRegionalIndicator(char32_t c)
{
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool isTag(char32_t c)
{
    return (c >= 0xE0020 && c <= 0xE007E) || c == cancelTag;
}

bool hasProperty(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), property);
}

// The code points of a UTF-16 text; a lone surrogate stands for itself, and past the end
// there is U+0000, which is no emoji.
class CodePoints
{
public:
    explicit CodePoints(const QString &text) : m_text(text) {}

    char32_t at(qsizetype offset) const
    {
        if (offset >= m_text.size())
            return 0;
        const QChar unit = m_text[offset];
        if (unit.isHighSurrogate() && offset + 1 < m_text.size() && m_text[offset + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(unit, m_text[offset + 1]);
        return unit.unicode();
    }
    qsizetype after(qsizetype offset) const { return offset + (at(offset) > 0xFFFF ? 2 : 1); }

private:
    const QString &m_text;
};

// One emoji character with the marks that belong to it. `joins`: it may be part of a
// sequence joined by U+200D (a digit, "#" or "*" may not).
struct Element
{
    qsizetype end = 0;
    bool emoji = false;
    bool joins = false;
};

std::optional<Element> elementAt(const CodePoints &text, qsizetype start)
{
    const char32_t c = text.at(start);
    qsizetype end = text.after(start);
    if (isKeycapBase(c)) {
        const bool selected = text.at(end) == emojiSelector;
        if (selected)
            end = text.after(end);
        if (text.at(end) == keycapMark)
            return Element{text.after(end), true, false};
        if (selected)
            return Element{end, true, false};
        return std::nullopt;
    }
    // Nothing below U+00A9 (the copyright sign) is an emoji besides the keycap bases.
    if (c < 0xA9 || !hasProperty(c, UCHAR_EMOJI))
        return std::nullopt;
    if (isRegionalIndicator(c)) {
        if (isRegionalIndicator(text.at(end)))
            end = text.after(end);
        return Element{end, true, true};
    }
    bool emoji = hasProperty(c, UCHAR_EMOJI_PRESENTATION);
    for (;;) {
        const char32_t mark = text.at(end);
        if (mark == emojiSelector)
            emoji = true;
        else if (mark == textSelector)
            emoji = false;
        else if (hasProperty(mark, UCHAR_EMOJI_MODIFIER) && hasProperty(c, UCHAR_EMOJI_MODIFIER_BASE))
            emoji = true;
        else if (!isTag(mark))
            break;
        end = text.after(end);
    }
    return Element{end, emoji, true};
}

} // namespace

namespace Unicode {

QList<std::pair<qsizetype, qsizetype>> emojiRuns(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> runs;
    const CodePoints points(text);
    qsizetype at = 0;
    while (at < text.size()) {
        const std::optional<Element> first = elementAt(points, at);
        if (!first) {
            at = points.after(at);
            continue;
        }
        qsizetype end = first->end;
        bool emoji = first->emoji;
        // Emoji joined by U+200D are one emoji (a family, a flag with a rainbow).
        while (first->joins && points.at(end) == zeroWidthJoiner) {
            const std::optional<Element> joined = elementAt(points, points.after(end));
            if (!joined || !joined->joins)
                break;
            end = joined->end;
            emoji = true;
        }
        if (emoji) {
            if (!runs.isEmpty() && runs.last().second == at)
                runs.last().second = end;
            else
                runs.append({at, end});
        }
        at = end;
    }
    return runs;
}

} // namespace Unicode
