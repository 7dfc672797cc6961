#pragma once

#include "core/FexloCoreExport.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Every Unicode rule of the project, written once. Texts are QString (UTF-16), so
// UTF-16 offsets are native; lengths that users see count grapheme clusters.
namespace Unicode {

// ---- decoding ----
// UTF-8 to text; each maximal invalid subpart becomes one U+FFFD (the Unicode
// recommended practice: a truncated sequence is one replacement, not one per byte).
FEXLOCORE_EXPORT QString fromUtf8(QByteArrayView bytes);

// ---- user-perceived characters (extended grapheme clusters) ----
FEXLOCORE_EXPORT qsizetype graphemeCount(const QString &text);
FEXLOCORE_EXPORT QStringList graphemes(const QString &text);
// The first `maxGraphemes` clusters of `text` (all of it when shorter).
FEXLOCORE_EXPORT QString prefixGraphemes(const QString &text, qsizetype maxGraphemes);
// Whether `offset` lies on a cluster boundary of `text` (0 and size() do).
FEXLOCORE_EXPORT bool isGraphemeBoundary(const QString &text, qsizetype offset);
// Where a text that must be cut every `limit` characters or so is cut after `from` (itself
// a cluster boundary): the last cluster boundary after `from` and at most at `limit`;
// when one cluster reaches past `limit`, its end. Reads only the text from `from` to just
// past `limit`, so cutting a long text this way takes time linear in its length.
FEXLOCORE_EXPORT qsizetype lastGraphemeBoundary(QStringView text, qsizetype from, qsizetype limit);
// Whether `offset` is a valid UTF-16 cut: within 0...size() and not inside a surrogate pair.
FEXLOCORE_EXPORT bool isValidUtf16Offset(const QString &text, qsizetype offset);

// ---- case: the Unicode default mapping, never a locale's (no Turkish dotless-i rule) ----
FEXLOCORE_EXPORT QString lowercased(const QString &text);
FEXLOCORE_EXPORT QString uppercased(const QString &text);
// Upper-cases the first grapheme cluster and keeps the rest as it is.
FEXLOCORE_EXPORT QString capitalizedFirst(const QString &text);

// ---- canonical equivalence and order ----
FEXLOCORE_EXPORT QString nfc(const QString &text);
// Equal under Unicode canonical equivalence (composed and decomposed forms match).
FEXLOCORE_EXPORT bool equal(const QString &a, const QString &b);
// The same element by element, and for optionals (absent equals absent only).
FEXLOCORE_EXPORT bool equal(const QStringList &a, const QStringList &b);
FEXLOCORE_EXPORT bool equal(const std::optional<QString> &a, const std::optional<QString> &b);
FEXLOCORE_EXPORT bool equal(const std::optional<QStringList> &a, const std::optional<QStringList> &b);
// Equal ignoring case (Unicode default lower-casing) under canonical equivalence.
FEXLOCORE_EXPORT bool equalIgnoringCase(const QString &a, const QString &b);
// Orders by Unicode code points of the NFC forms (not UTF-16 units): <0, 0, >0.
FEXLOCORE_EXPORT int compare(const QString &a, const QString &b);
FEXLOCORE_EXPORT bool less(const QString &a, const QString &b);
// A key under which canonically equivalent texts hash alike (NFC).
FEXLOCORE_EXPORT QString equivalenceKey(const QString &text);
// Case-insensitive key (NFC of the lower-cased text).
FEXLOCORE_EXPORT QString caselessKey(const QString &text);

// ---- character classes (by code point) ----
// Spaces and tabs: general category Zs and U+0009.
FEXLOCORE_EXPORT bool isWhitespace(char32_t c);
// Line breaks: U+000A...U+000D, U+0085, U+2028, U+2029.
FEXLOCORE_EXPORT bool isNewline(char32_t c);
// Spaces, tabs and line breaks: Z* categories, U+0009...U+000D, U+0085.
FEXLOCORE_EXPORT bool isWhitespaceOrNewline(char32_t c);
// Letters: general categories L* and M*.
FEXLOCORE_EXPORT bool isLetter(char32_t c);
// Decimal digits: general category Nd.
FEXLOCORE_EXPORT bool isDecimalDigit(char32_t c);
// Punctuation: general categories P*.
FEXLOCORE_EXPORT bool isPunctuation(char32_t c);
// Letters, marks and numbers (L*, M*, N*).
FEXLOCORE_EXPORT bool isAlphanumeric(char32_t c);
// The Unicode Alphabetic property (letters, letter numbers and the marks that belong to
// letters, such as Devanagari vowel signs).
FEXLOCORE_EXPORT bool isAlphabetic(char32_t c);

// ---- trimming ----
FEXLOCORE_EXPORT QString trimmedWhitespace(const QString &text);
FEXLOCORE_EXPORT QString trimmedWhitespaceAndNewlines(const QString &text);
// Trims the code points for which `inClass` is true from both ends.
FEXLOCORE_EXPORT QString trimmed(const QString &text, bool (*inClass)(char32_t));
// True when nothing is left after trimming spaces, tabs and line breaks.
FEXLOCORE_EXPORT bool isBlank(const QString &text);
// The spaces, tabs and line breaks that trimming takes off each end of a text (a blank
// text is all leading).
struct TrimmedMargins
{
    QString leading;
    QString trailing;
};
FEXLOCORE_EXPORT TrimmedMargins whitespaceAndNewlineMargins(const QString &text);
// The text without C0 control characters (U+0000...U+001F) other than tab and the line
// breaks (line feed, carriage return):
// what goes into another application's text.
FEXLOCORE_EXPORT QString withoutControls(const QString &text);

// ---- emoji (Unicode emoji properties, by code point) ----
// The Emoji property (which digits, "#" and "*" also have).
FEXLOCORE_EXPORT bool isEmoji(char32_t c);
// The Emoji_Presentation property: shown as emoji by default.
FEXLOCORE_EXPORT bool isEmojiPresentation(char32_t c);
// The parts of `text` drawn as emoji, not as text, as UTF-16 ranges (start, end) in order,
// neighbouring emoji joined into one range. Emoji are the characters shown as emoji by
// default (unless U+FE0E follows), any emoji character followed by U+FE0F, keycaps ("#",
// "*" or a digit, then U+20E3), flags (pairs of regional indicators, or a tag sequence),
// an emoji with a skin-tone modifier, and emoji joined by U+200D. Characters that are
// text by default ("↩", "©", digits) stay text without U+FE0F.
FEXLOCORE_EXPORT QList<std::pair<qsizetype, qsizetype>> emojiRuns(const QString &text);


// ---- words and searching ----
// The words of a text by the Unicode word boundaries (UAX #29), as UTF-16 ranges
// (start, end), in order; spaces and punctuation between them are not words.
FEXLOCORE_EXPORT QList<std::pair<qsizetype, qsizetype>> wordRanges(const QString &text);
// The first match of `pattern` in `text` at or after `from`, as a UTF-16 range (start,
// end); canonically equivalent sequences match. Nothing for an empty pattern.
FEXLOCORE_EXPORT std::optional<std::pair<qsizetype, qsizetype>> find(const QString &text, const QString &pattern, qsizetype from = 0);
// The same ignoring case and diacritics (no locale's rules).
FEXLOCORE_EXPORT std::optional<std::pair<qsizetype, qsizetype>> findIgnoringCaseAndDiacritics(const QString &text, const QString &pattern, qsizetype from = 0);
// Case and diacritics folded away (Unicode default case folding, no locale), in NFC.
FEXLOCORE_EXPORT QString foldedCaseAndDiacritics(const QString &text);

} // namespace Unicode
