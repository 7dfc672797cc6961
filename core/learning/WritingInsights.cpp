/*
 * Counts words across texts and checks per source, with one shared tally that merges equivalent
 * spellings and orders the result. The word count first gathers its own totals per text,
 * remembering the verdict on each spelling, and hands them to the tally only at the end. The
 * source count feeds its rows to the tally directly.
 */
#include "core/learning/WritingInsights.h"

#include "core/text/LanguageDetector.h"
#include "core/text/Unicode.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace WritingInsights {

namespace {

// Sums under canonically equivalent keys (composed and decomposed spellings are one key);
// an entry keeps the spelling it was first seen with.
class Tally
{
public:
    void add(const QString &key, qint64 amount)
    {
        // An "é" stored as one code point and one stored as "e" plus an accent give the same key
        // here, so their amounts land in one entry.
        const QString composed = Unicode::equivalenceKey(key);
        auto found = m_index.constFind(composed);
        if (found == m_index.cend()) {
            found = m_index.insert(composed, m_entries.size());
            // The position stored in the index was the size before this append; the entry and its
            // sort key must be added together to keep that position right.
            m_entries.append(Count{key, 0});
            m_sortKeys.append(composed);
        }
        m_entries[*found].count += amount;
    }

    // Count descending, then key ascending by code point of the composed form.
    QList<Count> sorted(qint64 minimum) const
    {
        // Positions are sorted instead of entries, because the comparison needs the entry and its
        // sort key, which sit in two lists under the same position.
        QList<qsizetype> order;
        for (qsizetype k = 0; k < m_entries.size(); ++k) {
            if (m_entries[k].count >= minimum)
                order.append(k);
        }
        std::stable_sort(order.begin(), order.end(), [this](qsizetype a, qsizetype b) {
            if (m_entries[a].count != m_entries[b].count)
                return m_entries[a].count > m_entries[b].count;
            return Unicode::less(m_sortKeys[a], m_sortKeys[b]);
        });
        QList<Count> result;
        result.reserve(order.size());
        for (const qsizetype k : order)
            result.append(m_entries[k]);
        return result;
    }

private:
    // Maps an equivalence key to its position, which is shared by the two lists below.
    QHash<QString, qsizetype> m_index;
    QList<Count> m_entries;
    QStringList m_sortKeys;
};

} // namespace

QString typedLabel()
{
    return QStringLiteral("Typed in Quendix");
}

const QSet<QString> &stopWords()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QSet<QString> words{
    u"i"_qs, u"you"_qs, u"he"_qs, u"she"_qs, u"it"_qs, u"we"_qs, u"they"_qs, u"me"_qs, u"him"_qs, u"her"_qs,
    u"us"_qs, u"them"_qs, u"my"_qs, u"your"_qs, u"our"_qs, u"their"_qs, u"its"_qs, u"a"_qs, u"an"_qs,
    u"the"_qs, u"and"_qs, u"or"_qs, u"but"_qs, u"so"_qs, u"if"_qs, u"to"_qs, u"of"_qs, u"in"_qs, u"on"_qs,
    u"at"_qs, u"for"_qs, u"with"_qs, u"from"_qs, u"by"_qs, u"about"_qs, u"is"_qs, u"am"_qs, u"are"_qs,
    u"was"_qs, u"were"_qs, u"be"_qs, u"been"_qs, u"do"_qs, u"does"_qs, u"did"_qs, u"have"_qs, u"has"_qs,
    u"had"_qs, u"will"_qs, u"would"_qs, u"can"_qs, u"could"_qs, u"should"_qs, u"not"_qs, u"no"_qs, u"yes"_qs,
    u"this"_qs, u"that"_qs, u"these"_qs, u"those"_qs, u"there"_qs, u"here"_qs, u"what"_qs, u"when"_qs,
    u"how"_qs, u"just"_qs, u"very"_qs, u"too"_qs, u"also"_qs, u"all"_qs, u"some"_qs, u"any"_qs, u"more"_qs,
    u"much"_qs, u"one"_qs, u"get"_qs, u"go"_qs, u"went"_qs, u"say"_qs, u"said"_qs, u"i'm"_qs, u"it's"_qs,
    u"don't"_qs, u"dont"_qs, u"im"_qs, u"ok"_qs, u"okay"_qs, u"haha"_qs, u"lol"_qs, u"really"_qs, u"want"_qs,
    u"need"_qs, u"like"_qs, u"now"_qs, u"then"_qs, u"ve"_qs, u"bir"_qs, u"bu"_qs, u"su"_qs, u"ne"_qs,
    u"da"_qs, u"de"_qs, u"ki"_qs, u"mi"_qs, u"mu"_qs, u"ben"_qs, u"sen"_qs, u"cok"_qs, u"ama"_qs, u"gibi"_qs,
    u"icin"_qs, u"bak"_qs,
    };
    return words;
}

QList<Count> topWords(const QStringList &texts, qsizetype limit, qsizetype minLength)
{
    // A history repeats its words: each spelling is judged once (its equivalence key, its
    // length, the stop words), and a text's words are then counted by the key's number.
    struct Spelling
    {
        // Position in `keys`; equivalent spellings share it.
        qsizetype key = 0;
        // Held per spelling, since the length and stop word tests look at the word as it was
        // spelled.
        bool counted = false;
    };
    struct Key
    {
        QString firstCounted; // the spelling the count is shown with
        qint64 count = 0;
        // -1 matches no text, so the first sighting is never taken for a repeat.
        qsizetype lastText = -1; // the last text the key was seen in
    };
    const QSet<QString> &stop = stopWords();
    QHash<QString, Spelling> spellings;
    QHash<QString, qsizetype> keyNumbers;
    QList<Key> keys;
    QList<qsizetype> countedOrder; // keys in the order of their first count
    const auto judge = [&](const QString &word) {
        const QString composed = Unicode::equivalenceKey(word);
        auto number = keyNumbers.constFind(composed);
        if (number == keyNumbers.cend()) {
            number = keyNumbers.insert(composed, keys.size());
            keys.append(Key{});
        }
        // The word is looked up both as written and folded, because the Turkish entries of the
        // list are stored folded.
        const bool counted = Unicode::graphemeCount(word) >= minLength && !stop.contains(word)
                             && !stop.contains(LanguageDetector::fold(word));
        return Spelling{*number, counted};
    };
    for (qsizetype text = 0; text < texts.size(); ++text) {
        for (const QString &word : LanguageDetector::words(Unicode::lowercased(texts.at(text)))) {
            auto spelling = spellings.constFind(word);
            // judge may append to `keys` and move its storage, so the reference to the key is
            // taken only after this step.
            if (spelling == spellings.cend())
                spelling = spellings.insert(word, judge(word));
            // Each text counts a key once, whichever of its spellings comes first.
            Key &key = keys[spelling->key];
            if (key.lastText == text)
                continue;
            // Set before the check below, so a spelling that does not count still marks its key as
            // seen in this text.
            key.lastText = text;
            if (!spelling->counted)
                continue;
            // Zero here means the key's first count, which fixes the spelling shown and gives it
            // one place in the order.
            if (key.count == 0) {
                key.firstCounted = word;
                countedOrder.append(spelling->key);
            }
            // For texts with the words "nice day", "nice nice" and "day off" and a minimum length
            // of 3, nice and day reach 2 and off stays at 1.
            key.count += 1;
        }
    }
    // The keys are already distinct here; the tally serves for its minimum and its ordering. In
    // the example above, off is dropped and day comes before nice, as their counts are equal.
    Tally tally;
    for (const qsizetype number : std::as_const(countedOrder))
        tally.add(keys.at(number).firstCounted, keys.at(number).count);
    QList<Count> result = tally.sorted(2);
    if (result.size() > limit)
        result.resize(std::max<qsizetype>(limit, 0));
    return result;
}

QList<Count> bySource(const QList<SourceRow> &rows)
{
    // Rows without a source are added under the label, so they share an entry with a source of
    // that very name.
    Tally tally;
    for (const SourceRow &row : rows)
        tally.add(row.source.value_or(typedLabel()), row.count);
    // The lowest possible minimum lets every entry through, even one whose sum is zero.
    return tally.sorted(std::numeric_limits<qint64>::min());
}

} // namespace WritingInsights
