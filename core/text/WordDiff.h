#pragma once

#include "core/FexloCoreExport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A word-by-word comparison of the user's text with the corrected text.
namespace WordDiff {

enum class Kind { same, removed, added };

struct FEXLOCORE_EXPORT Token
{
    qint64 id = 0; // position in the returned list
    Kind kind = Kind::same;
    QString text; // as written in the corrected text (same, added) or the user's text (removed)
    // The line breaks shown before the token in place of a space, so that the difference
    // has the lines of the corrected text. A removed word that began a line of the user's
    // text, right before a new line of the corrected text, takes that line's breaks.
    qint32 breaksBefore = 0;

    bool operator==(const Token &other) const = default;
};

// The words of a text: cut at U+0020 and at line breaks, empty pieces dropped.
// Punctuation and tabs stay inside their word.
FEXLOCORE_EXPORT QStringList words(const QString &text);
// A word's form for comparison: lower-cased, punctuation stripped from both ends, composed.
FEXLOCORE_EXPORT QString comparable(const QString &word);

// The longest-common-subsequence walk from `text` to `corrected`; on a tie the removal
// comes before the addition. Takes time about (words + D^2), D the number of removed and
// added words, so typical corrections of long texts stay fast.
FEXLOCORE_EXPORT QList<Token> diff(const QString &text, const QString &corrected);
// The same, or nothing when more than `maxEdits` words would be removed or added.
FEXLOCORE_EXPORT std::optional<QList<Token>> diff(const QString &text, const QString &corrected, qint64 maxEdits);
// Sets `breaksBefore` on the tokens of a walk from `text` to `corrected`; `diff` has done
// it already (for other walks over the same words).
FEXLOCORE_EXPORT void placeLineBreaks(QList<Token> &tokens, const QString &text, const QString &corrected);

} // namespace WordDiff
