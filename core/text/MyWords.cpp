/*
 * Cleans the user's word list, with clean() as the single place that applies the limits; adding()
 * passes old and new entries through it together.
 */
#include "core/text/MyWords.h"

#include "core/text/Unicode.h"

#include <QSet>

namespace MyWords {

const QStringList &seed()
{
    static const QStringList words{
        QStringLiteral("Fexlo"),  QStringLiteral("Figma"),      QStringLiteral("Slack"),
        QStringLiteral("Notion"), QStringLiteral("PostgreSQL"), QStringLiteral("Kubernetes"),
    };
    return words;
}

QStringList clean(const QStringList &list)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &entry : list) {
        // The cut is not trimmed again: a phrase cut mid-way may end with a space.
        const QString word = Unicode::prefixGraphemes(Unicode::trimmedWhitespaceAndNewlines(entry), maxLength);
        if (word.isEmpty())
            continue;
        // The key comes from the cut word, so entries that differ only after the 40th character
        // count as duplicates.
        const QString key = Unicode::caselessKey(word);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(word);
        if (result.size() == maxCount)
            break;
    }
    return result;
}

QStringList adding(const QString &text, const QStringList &list)
{
    // Existing entries go first: they win over new duplicates, and a list already holding 50 gains
    // nothing.
    return clean(list + text.split(u',', Qt::SkipEmptyParts));
}

} // namespace MyWords
