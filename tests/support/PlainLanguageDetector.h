/*
 * Sorts a text into English and Turkish parts and picks the input mode from them. detect() cuts
 * the text into sentences, and turkishScore() gives each the share of its words that
 * isTurkishWord() accepts. The thresholds, word lists, suffixes and folding come from
 * LanguageDetector, so a change there changes the results here too.
 */
#pragma once

// The first language split, which scored every sentence twice and judged each word
// grapheme by grapheme: kept only as the reference that tests and benchmarks hold the
// fast one against.
#include "core/text/LanguageDetector.h"
#include "core/text/Unicode.h"

namespace PlainLanguageDetector {

// Judges a grapheme by its first code point. The straight apostrophe counts as well, so "don't"
// stays one word.
inline bool isWordCharacter(const QString &character)
{
    if (character == QLatin1String("'"))
        return true;
    const char32_t first = QStringView(character).toUcs4().value(0);
    return Unicode::isAlphabetic(first);
}

inline QStringList words(const QString &text)
{
    QStringList result;
    QString current;
    for (const QString &character : Unicode::graphemes(text)) {
        if (isWordCharacter(character)) {
            current += character;
        } else if (!current.isEmpty()) {
            result.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

// Tries the cheapest evidence first: a Turkish letter, then a listed word, then a listed suffix.
// Suffixes count only from six graphemes on, so a short word is not judged by its ending alone.
inline bool isTurkishWord(const QString &word)
{
    for (const QString &character : Unicode::graphemes(word)) {
        // Composed first, so that a letter written with a separate combining mark also matches.
        if (LanguageDetector::turkishLetters().contains(Unicode::nfc(character)))
            return true;
    }
    const QString folded = LanguageDetector::fold(word);
    if (LanguageDetector::turkishWords().contains(folded))
        return true;
    if (Unicode::graphemeCount(folded) >= 6) {
        for (const QString &suffix : LanguageDetector::turkishSuffixes()) {
            if (folded.endsWith(suffix))
                return true;
        }
    }
    return false;
}

inline double turkishScore(const QString &text)
{
    const QStringList all = words(text);
    // Avoids dividing by zero; a text without words scores 0. One Turkish word in four scores
    // 0.25.
    if (all.isEmpty())
        return 0;
    qsizetype turkish = 0;
    for (const QString &word : all) {
        if (isTurkishWord(word))
            ++turkish;
    }
    return static_cast<double>(turkish) / static_cast<double>(all.size());
}

inline QStringList sentences(const QString &text)
{
    QStringList result;
    qsizetype start = 0;
    // Runs one past the end so that the last piece is taken without a closing mark: "Hi! Ok" gives
    // "Hi" and "Ok".
    for (qsizetype k = 0; k <= text.size(); ++k) {
        if (k < text.size() && !QStringLiteral("\n.!?;()").contains(text[k]))
            continue;
        const QString piece = Unicode::trimmedWhitespace(text.mid(start, k - start));
        if (!piece.isEmpty())
            result.append(piece);
        start = k + 1;
    }
    return result;
}

inline LanguageDetector::Split detect(const QString &text)
{
    using LanguageDetector::Split;
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return Split{InputMode::check, QString(), QString()};

    QStringList turkish;
    QStringList english;
    for (const QString &sentence : sentences(trimmed)) {
        if (turkishScore(sentence) >= LanguageDetector::turkishFrom)
            turkish.append(sentence);
        // A one-word sentence never counts as English, whatever its score.
        if (turkishScore(sentence) < LanguageDetector::englishBelow && words(sentence).size() >= 2)
            english.append(sentence);
    }
    const QString folded = LanguageDetector::fold(trimmed);
    bool marker = false;
    for (const QString &phrase : LanguageDetector::intentMarkers())
        marker = marker || folded.contains(phrase);

    const QString joiner = QStringLiteral(". ");
    // English is required for the mixed mode. With a marker phrase but no Turkish sentence, the
    // Turkish part stays empty.
    if (!english.isEmpty() && (!turkish.isEmpty() || marker))
        return Split{InputMode::mixed, english.join(joiner), turkish.join(joiner)};
    // Decided on the score of the whole text, not on the sentence lists.
    if (turkishScore(trimmed) >= LanguageDetector::turkishFrom)
        return Split{InputMode::say, QString(), trimmed};
    return Split{InputMode::check, trimmed, QString()};
}

inline qsizetype graphemeCount(const QString &text)
{
    return Unicode::graphemes(text).size();
}

} // namespace PlainLanguageDetector
