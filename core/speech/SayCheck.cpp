/*
 * Detects a transcript that echoes its prompt by folding both texts, keeping only their letters
 * and comparing what is left.
 */
#include "core/speech/SayCheck.h"

#include "core/text/Unicode.h"

namespace {

QString letters(const QString &text)
{
    QString kept;
    for (const QString &cluster : Unicode::graphemes(Unicode::foldedCaseAndDiacritics(text))) {
        // The first code point decides for the whole cluster, so combining marks stay with their
        // letter.
        const char32_t first = cluster.toUcs4().value(0);
        if (Unicode::isLetter(first))
            kept += cluster;
    }
    return kept;
}

} // namespace

bool SayCheck::isEcho(const QString &transcript, const QString &prompt)
{
    const QString heard = letters(transcript);
    return !heard.isEmpty() && Unicode::equal(heard, letters(prompt));
}
