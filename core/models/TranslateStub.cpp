/*
 * Answers one fixed English sentence with a canned translation. The incoming text is compared with
 * the sample, and the native language code then picks a Turkish reply or, for other codes, an
 * English paraphrase; both list the same two idioms.
 */
#include "core/models/TranslateStub.h"

#include "core/models/APIError.h"
#include "core/text/Unicode.h"

using namespace Qt::StringLiterals;

QString TranslateStub::sample()
{
    return u"Let's touch base next week and see if we can move the needle on this."_s;
}

TranslateResult TranslateStub::respond(const TranslateRequest &request)
{
    // Only whitespace and newlines at the ends are forgiven: the sample with a trailing newline
    // passes, while a change of case or a missing full stop throws.
    if (Unicode::trimmedWhitespaceAndNewlines(request.text) != sample())
        throw APIError::unreachable(u"translate needs the server"_s);
    const QString code = request.nativeLang;
    if (code == "tr"_L1) {
        return TranslateResult(u"Haftaya kısaca görüşelim, bu işte gerçekten ilerleme sağlayabilir miyiz bakalım."_s,
                               u"Haftaya bir görüşme öneriyor; amaç işte somut ilerleme."_s, u"casual"_s,
                               u"Rahat bir iş dili; baskı yok."_s,
                               {TranslateResult::Idiom(u"touch base"_s, u"kısaca görüşmek, haberleşmek"_s),
                                TranslateResult::Idiom(u"move the needle"_s, u"gözle görülür bir fark yaratmak"_s)},
                               TranslateResult::Direction::toNative, std::nullopt, std::nullopt, code, u"en"_s,
                               std::nullopt);
    }
    // Reached for codes other than exactly "tr", an empty one included. The code is put in front
    // of the text, so "de" gives "(de) Let's talk briefly next week...".
    return TranslateResult(u"("_s + code + u") Let's talk briefly next week and see if we can make real progress on this."_s,
                           u"A suggestion to meet next week and make real progress."_s, u"casual"_s,
                           u"Relaxed work talk, no pressure."_s,
                           {TranslateResult::Idiom(u"touch base"_s, u"to talk briefly to catch up"_s),
                            TranslateResult::Idiom(u"move the needle"_s, u"to make a real, visible difference"_s)},
                           TranslateResult::Direction::toNative, std::nullopt, std::nullopt, code, u"en"_s,
                           std::nullopt);
}
