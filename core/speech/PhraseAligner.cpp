/*
 * Turns words or service phrases into text ranges with playback times, and looks phrases up by
 * time or range. Both chunk() and place() first drop words that do not fit the text, because
 * offsets are then used to cut it. chunk() groups the remaining words and builds a phrase from
 * each group; place() finds a range for each service phrase and takes its times from the words it
 * overlaps.
 */
#include "core/speech/PhraseAligner.h"

#include "core/speech/SpeakTimeline.h"
#include "core/text/Unicode.h"

#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Entries must be lower case, since chunk() lowercases a word before looking it up.
const QSet<QString> &breakWords()
{
    static const QSet<QString> words{u"to"_s, u"but"_s, u"and"_s, u"because"_s, u"so"_s, u"when"_s, u"if"_s,
                                     u"that"_s, u"or"_s, u"which"_s, u"who"_s, u"after"_s, u"before"_s,
                                     u"with"_s, u"for"_s};
    return words;
}

// Looks only at the characters between two words. Hyphens and apostrophes are not among the marks,
// so they do not end a phrase.
bool hasPunctuation(QStringView gap)
{
    static const QString marks = u",.;:!?—–"_s;
    for (const QChar c : gap) {
        if (marks.contains(c))
            return true;
    }
    return false;
}

QList<SpokenWord> fitting(const QString &text, const QList<SpokenWord> &words)
{
    QList<SpokenWord> kept;
    kept.reserve(words.size());
    for (const SpokenWord &word : words) {
        if (word.fitsIn(text))
            kept.append(word);
    }
    return kept;
}

// The group must not be empty and its words must have passed fitting(). For "Hello, world" and the
// group "Hello" (0 to 5), the end moves over the comma to 6 and stops at the space.
AlignedPhrase phraseOf(const QString &text, const QList<SpokenWord> &group)
{
    const qsizetype start = qsizetype(group.first().charStart);
    // Words out of text order must not give a range that ends before it starts.
    qsizetype end = std::max(start, qsizetype(group.last().charEnd));
    // Trailing punctuation and closing quotes join the phrase; the space after does not.
    while (end < text.size()) {
        const QChar unit = text.at(end);
        // Stopping at a surrogate keeps the range from ending inside a pair; an emoji directly
        // after a word therefore stays outside the phrase.
        if (unit.isSurrogate() || Unicode::isWhitespaceOrNewline(char32_t(unit.unicode())))
            break;
        ++end;
    }
    AlignedPhrase phrase;
    phrase.range = TextRange{start, end - start};
    phrase.en = text.mid(start, end - start);
    phrase.startMs = group.first().startMs;
    phrase.endMs = group.last().endMs;
    return phrase;
}

} // namespace

QList<SpokenWord> PhraseAligner::words(const QString &text)
{
    QList<SpokenWord> words;
    for (const auto &[start, end] : Unicode::wordRanges(text))
        words.append(SpokenWord{text.mid(start, end - start), 0, 0, start, end});
    return words;
}

QList<AlignedPhrase> PhraseAligner::chunk(const QString &text, const QList<SpokenWord> &allWords)
{
    const QList<SpokenWord> words = fitting(text, allWords);
    QList<QList<SpokenWord>> finished;
    QList<SpokenWord> group;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const SpokenWord &word = words.at(i);
        if (group.size() >= 3 && breakWords().contains(Unicode::lowercased(word.word))) {
            finished.append(group);
            group.clear();
        }
        group.append(word);
        // The gap reaches to the next word, or to the end of the text after the last one. Words
        // out of text order give an empty gap, not a negative length.
        const qsizetype gapEnd = i + 1 < words.size() ? qsizetype(words.at(i + 1).charStart) : text.size();
        const qsizetype gapStart = qsizetype(word.charEnd);
        const QStringView gap = gapEnd > gapStart ? QStringView(text).mid(gapStart, gapEnd - gapStart) : QStringView();
        if (hasPunctuation(gap) ? group.size() > 1 : group.size() > 5) {
            finished.append(group);
            group.clear();
        }
    }
    // A single word left over joins the phrase before it, so seven plain words give one phrase of
    // seven. If nothing was finished yet, it becomes a phrase of its own.
    if (group.size() == 1 && !finished.isEmpty())
        finished.last().append(group.first());
    else if (!group.isEmpty())
        finished.append(group);

    QList<AlignedPhrase> phrases;
    for (const auto &g : finished)
        phrases.append(phraseOf(text, g));
    return phrases;
}

QList<AlignedPhrase> PhraseAligner::place(const QList<ServerPhrase> &phrases, const QString &text,
                                          const QList<SpokenWord> &allWords)
{
    const QList<SpokenWord> words = fitting(text, allWords);
    QList<AlignedPhrase> placed;
    qsizetype cursor = 0;
    for (const ServerPhrase &phrase : phrases) {
        std::optional<TextRange> range;
        // Both offsets are checked before they are narrowed or subtracted; a phrase with a
        // missing, reversed or outlying offset is searched for by its text.
        if (phrase.charStart && phrase.charEnd && *phrase.charStart >= 0 && *phrase.charEnd > *phrase.charStart
            && *phrase.charEnd <= text.size()) {
            const TextRange given{qsizetype(*phrase.charStart), qsizetype(*phrase.charEnd - *phrase.charStart)};
            // A range that cuts a surrogate pair is searched for like one without a range.
            if (given.isValidIn(text))
                range = given;
        }
        if (!range) {
            // Searching from the end of the previous phrase lets a repeated wording match its next
            // occurrence. The exact search goes first, so the looser one decides only when it
            // fails.
            auto found = Unicode::find(text, phrase.en, cursor);
            if (!found)
                found = Unicode::findIgnoringCaseAndDiacritics(text, phrase.en, cursor);
            // A phrase that is not found leaves the cursor alone, so the next one is searched for
            // from the same place.
            if (!found)
                continue;
            range = TextRange{found->first, found->second - found->first};
        }
        cursor = range->end();

        AlignedPhrase aligned;
        aligned.range = *range;
        // Taken from the text, not from the service, so that a loosely matched phrase still shows
        // the text's own case and accents.
        aligned.en = text.mid(range->location, range->length);
        const SpokenWord *first = nullptr;
        const SpokenWord *last = nullptr;
        // Keeps the first and last overlapping word in list order; their times take precedence
        // over those the service gave for the phrase.
        for (const SpokenWord &word : words) {
            if (word.range().overlaps(*range)) {
                if (!first)
                    first = &word;
                last = &word;
            }
        }
        if (first) {
            aligned.startMs = first->startMs;
            aligned.endMs = last->endMs;
        } else {
            aligned.startMs = phrase.startMs.value_or(0);
            // Without an end time the phrase ends where it starts, giving a duration of 0.
            aligned.endMs = phrase.endMs.value_or(aligned.startMs);
        }
        if (phrase.tr) {
            const QString meaning = Unicode::trimmedWhitespaceAndNewlines(*phrase.tr);
            if (!meaning.isEmpty())
                aligned.tr = meaning;
        }
        placed.append(aligned);
    }
    return placed;
}

std::optional<qsizetype> PhraseAligner::index(qint64 t, const QList<AlignedPhrase> &phrases)
{
    // Only start times are handed on; endMs plays no part in the choice.
    return SpeakTimeline::indexAt(t, phrases, [](const AlignedPhrase &phrase) { return phrase.startMs; });
}

std::optional<qsizetype> PhraseAligner::index(const TextRange &range, const QList<AlignedPhrase> &phrases)
{
    for (qsizetype i = 0; i < phrases.size(); ++i) {
        const TextRange &own = phrases.at(i).range;
        // The second test also accepts a range of length 0 inside a phrase. The end is exclusive:
        // a phrase covering 0 to 6 does not contain location 6.
        if (own.overlaps(range) || (own.location <= range.location && range.location < own.end()))
            return i;
    }
    return std::nullopt;
}
