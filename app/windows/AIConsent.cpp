/*
 * Builds the fixed, ordered list of AI services and what each one gets, as display text.
 */
#include "app/windows/AIConsent.h"

namespace AIConsent {

const QList<Service> &services()
{
    // Built on the first call and kept until exit, so the returned reference stays valid.
    static const QList<Service> list{
        {QStringLiteral("OpenAI (via Microsoft Azure)"),
         QStringLiteral("The text you ask to fix. It writes the fix and the short lesson.")},
        {QStringLiteral("Anthropic"),
         QStringLiteral("The fixed English, to write the meaning in your language under each phrase in Listen.")},
        {QStringLiteral("ElevenLabs"), QStringLiteral("The fixed English, to read it aloud when you tap Listen.")},
    };
    return list;
}

} // namespace AIConsent
