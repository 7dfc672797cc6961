/*
 * Maps the two spoken languages to their raw values, wire codes, locales and display strings, and
 * guesses which one a text is in. The string getters test for `en` and treat anything else as
 * `tr`, so a third value would need its own branch in each of them.
 */
#include "core/speech/SpokenLanguage.h"

#include "core/text/LanguageDetector.h"
#include "core/text/Unicode.h"

using namespace Qt::StringLiterals;

const QList<SpokenLanguage> &SpokenLanguage::allCases()
{
    static const QList<SpokenLanguage> cases{en, tr};
    return cases;
}

std::optional<SpokenLanguage> SpokenLanguage::fromRawValue(const QString &rawValue)
{
    for (SpokenLanguage language : allCases()) {
        // Compares through rawValue(), so the accepted spellings are defined in one place.
        if (language.rawValue() == rawValue)
            return language;
    }
    return std::nullopt;
}

QString SpokenLanguage::rawValue() const
{
    return m_value == en ? u"en-US"_s : u"tr-TR"_s;
}

QString SpokenLanguage::apiCode() const
{
    return m_value == en ? u"en"_s : u"tr"_s;
}

QLocale SpokenLanguage::locale() const
{
    return QLocale(rawValue());
}

QString SpokenLanguage::label() const
{
    return m_value == en ? u"English"_s : u"Türkçe"_s;
}

QString SpokenLanguage::holdHint() const
{
    return m_value == en ? u"Hold to speak English"_s : u"Basılı tut, Türkçe konuş"_s;
}

SpokenLanguage SpokenLanguage::guess(const QString &text, NativeLanguage native)
{
    if (native == NativeLanguage::tr)
        return LanguageDetector::turkishScore(text) >= 0.5 ? tr : en;
    qsizetype letters = 0;
    qsizetype outsideAscii = 0;
    for (const char32_t c : text.toUcs4()) {
        if (!Unicode::isLetter(c))
            continue;
        // Only letters count, so digits, spaces and punctuation do not dilute the share.
        ++letters;
        if (c >= 128)
            ++outsideAscii;
    }
    // Without letters the share below would be 0/0; such a text counts as English.
    if (letters == 0)
        return en;
    // "señor" has 1 of 5 letters outside ASCII, 0.2, and gives `tr`; "café au lait" has 1 of 10,
    // 0.1, and stays `en`.
    return double(outsideAscii) / double(letters) > 0.15 ? tr : en;
}

QLocale SpokenLanguage::speechLocale(NativeLanguage native) const
{
    return m_value == tr ? native.speechLocale() : QLocale(u"en-US"_s);
}
