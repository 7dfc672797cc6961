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
        const QString composed = Unicode::equivalenceKey(key);
        auto found = m_index.constFind(composed);
        if (found == m_index.cend()) {
            found = m_index.insert(composed, m_entries.size());
            m_entries.append(Count{key, 0});
            m_sortKeys.append(composed);
        }
        m_entries[*found].count += amount;
    }

    // Count descending, then key ascending by code point of the composed form.
    QList<Count> sorted(qint64 minimum) const
    {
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
    const QSet<QString> &stop = stopWords();
    Tally tally;
    for (const QString &text : texts) {
        QSet<QString> seen;
        for (const QString &word : LanguageDetector::words(Unicode::lowercased(text))) {
            if (seen.contains(Unicode::equivalenceKey(word)))
                continue;
            seen.insert(Unicode::equivalenceKey(word));
            if (Unicode::graphemeCount(word) < minLength)
                continue;
            if (stop.contains(word) || stop.contains(LanguageDetector::fold(word)))
                continue;
            tally.add(word, 1);
        }
    }
    QList<Count> result = tally.sorted(2);
    if (result.size() > limit)
        result.resize(std::max<qsizetype>(limit, 0));
    return result;
}

QList<Count> bySource(const QList<SourceRow> &rows)
{
    Tally tally;
    for (const SourceRow &row : rows)
        tally.add(row.source.value_or(typedLabel()), row.count);
    return tally.sorted(std::numeric_limits<qint64>::min());
}

} // namespace WritingInsights
