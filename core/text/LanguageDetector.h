#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Vocabulary.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Tells English to correct from Turkish to say in English, or a mix of both, without any
// network call. `fold` and `words` are the one Turkish folding and the one notion of a
// word that the detector, the offline rules and the word statistics share.
namespace LanguageDetector {

struct FEXLOCORE_EXPORT Split
{
    InputMode mode = InputMode::check;
    QString english;
    QString turkish;

    bool operator==(const Split &other) const
    {
        return mode == other.mode && english == other.english && turkish == other.turkish;
    }
};

// A text is Turkish from this score on; a sentence is English below `englishBelow`.
inline constexpr double turkishFrom = 0.5;
inline constexpr double englishBelow = 0.34;

// ç ğ ı ö ş ü Ç Ğ İ Ö Ş Ü, composed.
FEXLOCORE_EXPORT const QSet<QString> &turkishLetters();
// Folded (ASCII, lower-case) Turkish words.
FEXLOCORE_EXPORT const QSet<QString> &turkishWords();
// Folded endings, in the order they are tested.
FEXLOCORE_EXPORT const QStringList &turkishSuffixes();
// Folded phrases that announce what the writer means, in the order they are tested.
FEXLOCORE_EXPORT const QStringList &intentMarkers();

FEXLOCORE_EXPORT Split detect(const QString &text);
// The same split, with a mixed text's English part as its writer wrote it: the English
// sentences keep the marks that end them (". ! ?") and are joined by a line break where
// the text had one between them, else by a space, so that no full stop is lost and no
// sentence is begun where the writer began none.
FEXLOCORE_EXPORT Split detectAsWritten(const QString &text);
// Unicode default lower case (never the Turkish locale's), then the Turkish letters
// reduced to ASCII; composed and decomposed letters alike. Other letters stay.
FEXLOCORE_EXPORT QString fold(const QString &text);
// The share of the text's words that look Turkish, 0 when it has no words.
FEXLOCORE_EXPORT double turkishScore(const QString &text);
// Maximal runs of characters that start with an Alphabetic scalar or are the ASCII
// apostrophe, in order. Digits, hyphens and the typographic apostrophe separate words.
FEXLOCORE_EXPORT QStringList words(const QString &text);

} // namespace LanguageDetector
