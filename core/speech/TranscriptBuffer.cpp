/*
 * Builds a transcript from recognition results: apply() files each one as partial or final text,
 * text() joins the two, and submission() trims the join for sending.
 */
#include "core/speech/TranscriptBuffer.h"

#include "core/text/Unicode.h"

void TranscriptBuffer::apply(const QString &result, bool isFinal)
{
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(result);
    if (!isFinal) {
        volatileText = trimmed;
        return;
    }
    // A blank final result adds no text and no extra space, but still clears the partial one
    // below.
    if (!trimmed.isEmpty())
        finalized = finalized.isEmpty() ? trimmed : finalized + QLatin1Char(' ') + trimmed;
    volatileText.clear();
}

QString TranscriptBuffer::text() const
{
    if (finalized.isEmpty())
        return volatileText;
    if (volatileText.isEmpty())
        return finalized;
    // Finals "hello" and "world" with the partial "ag" read "hello world ag".
    return finalized + QLatin1Char(' ') + volatileText;
}

std::optional<QString> TranscriptBuffer::submission() const
{
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(text());
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
