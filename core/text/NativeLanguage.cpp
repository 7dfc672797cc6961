/*
 * Describes the supported native languages through one constant table indexed by the enum value,
 * which the accessors read. The code column is also the stored form: toJson() writes it, and
 * fromRawValue() finds a language by it for both fromJson() and the matching of system language
 * tags. The language in use is one process-wide atomic that starts as Turkish.
 */
#include "core/text/NativeLanguage.h"

#include "core/models/Json.h"
#include "core/text/Unicode.h"

#include <array>
#include <atomic>

namespace {

// Pointers to string literals, so a row owns nothing. Changing a code makes values already saved
// under the old one fail in fromJson().
struct LanguageInfo
{
    const char16_t *code;
    const char16_t *englishName;
    const char16_t *nativeName;
    const char16_t *country;
    const char16_t *speechLocale;
};

// Indexed by NativeLanguage::Value.
constexpr std::array<LanguageInfo, 14> languages{{
    {u"tr", u"Turkish", u"T\u00FCrk\u00E7e", u"tr", u"tr-TR"},
    {u"es", u"Spanish", u"Espa\u00F1ol", u"es", u"es-ES"},
    {u"pt-BR", u"Portuguese (Brazil)", u"Portugu\u00EAs (Brasil)", u"br", u"pt-BR"},
    {u"de", u"German", u"Deutsch", u"de", u"de-DE"},
    {u"fr", u"French", u"Fran\u00E7ais", u"fr", u"fr-FR"},
    {u"ar", u"Arabic", u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629", u"sa", u"ar-SA"},
    {u"hi", u"Hindi", u"\u0939\u093F\u0928\u094D\u0926\u0940", u"in", u"hi-IN"},
    {u"id", u"Indonesian", u"Bahasa Indonesia", u"id", u"id-ID"},
    {u"ja", u"Japanese", u"\u65E5\u672C\u8A9E", u"jp", u"ja-JP"},
    {u"ko", u"Korean", u"\uD55C\uAD6D\uC5B4", u"kr", u"ko-KR"},
    {u"zh", u"Chinese (Simplified)", u"\u7B80\u4F53\u4E2D\u6587", u"cn", u"zh-CN"},
    {u"ru", u"Russian", u"\u0420\u0443\u0441\u0441\u043A\u0438\u0439", u"ru", u"ru-RU"},
    {u"vi", u"Vietnamese", u"Ti\u1EBFng Vi\u1EC7t", u"vn", u"vi-VN"},
    {u"zh-TW", u"Chinese (Traditional)", u"\u7E41\u9AD4\u4E2D\u6587", u"tw", u"zh-TW"},
}};

// Unchecked indexing: the rows must stay in the enum's order, one for each value.
const LanguageInfo &info(NativeLanguage::Value value)
{
    return languages[value];
}

// Relaxed is enough: readers need a whole value, not an order with other data.
std::atomic<NativeLanguage::Value> currentLanguage{NativeLanguage::tr};

} // namespace

const QList<NativeLanguage> &NativeLanguage::allCases()
{
    // fromRawValue() searches this list, so a language left out of it can't be read back even if
    // it has a table row.
    static const QList<NativeLanguage> cases{tr, es, ptBR, de, fr, ar, hi, id, ja, ko, zh, ru, vi, zhTW};
    return cases;
}

std::optional<NativeLanguage> NativeLanguage::fromRawValue(const QString &rawValue)
{
    for (NativeLanguage language : allCases()) {
        // Exact and case-sensitive: "pt-BR" matches, "pt-br" and "pt" don't.
        if (rawValue == QStringView(info(language).code))
            return language;
    }
    return std::nullopt;
}

QString NativeLanguage::code() const
{
    return QString::fromUtf16(info(m_value).code);
}

QString NativeLanguage::shortCode() const
{
    // These two codes carry a region that upper-casing would keep, as in "PT-BR". Both Chinese
    // variants give "ZH", so a short code doesn't identify a language.
    switch (m_value) {
    case ptBR:
        return QStringLiteral("PT");
    case zhTW:
        return QStringLiteral("ZH");
    default:
        return Unicode::uppercased(code());
    }
}

QString NativeLanguage::englishName() const
{
    return QString::fromUtf16(info(m_value).englishName);
}

QString NativeLanguage::nativeName() const
{
    return QString::fromUtf16(info(m_value).nativeName);
}

QString NativeLanguage::country() const
{
    return QString::fromUtf16(info(m_value).country);
}

QString NativeLanguage::flag() const
{
    QString flag;
    for (QChar letter : Unicode::uppercased(country())) {
        // Moves A to Z onto the regional indicator symbols, a pair of which is drawn as a flag:
        // "TR" gives U+1F1F9 and U+1F1F7. The country must be ASCII letters, or the offset leaves
        // that range.
        const char32_t indicator = U'\U0001F1E6' + (letter.unicode() - u'A');
        flag.append(QString::fromUcs4(&indicator, 1));
    }
    return flag;
}

QLocale NativeLanguage::speechLocale() const
{
    return QLocale(QString::fromUtf16(info(m_value).speechLocale));
}

QString NativeLanguage::englishCountry()
{
    return QStringLiteral("gb");
}

NativeLanguage NativeLanguage::current()
{
    return currentLanguage.load(std::memory_order_relaxed);
}

void NativeLanguage::setCurrent(NativeLanguage language)
{
    currentLanguage.store(language, std::memory_order_relaxed);
}

std::optional<NativeLanguage> NativeLanguage::from(const QStringList &preferredLanguages)
{
    // Tags are tried in order of preference and the first supported one wins; English and
    // unsupported ones are passed over, so "en-US", "de-AT" gives German.
    for (const QString &tag : preferredLanguages) {
        const QString lower = Unicode::lowercased(tag);
        // Portuguese of whatever region maps to the Brazilian entry; the base "pt" alone would
        // match no code in the table.
        if (lower.startsWith(u"pt"))
            return NativeLanguage(ptBR);
        if (lower.startsWith(u"zh")) {
            // A marker counts only after a separator, in either style: "zh-Hant-HK" and "zh_TW"
            // give Traditional, while "zh-CN" or a bare "zh" falls through to Simplified.
            for (const char16_t *marker : {u"hant", u"tw", u"hk", u"mo"}) {
                if (lower.contains(u'-' + QString::fromUtf16(marker))
                    || lower.contains(u'_' + QString::fromUtf16(marker)))
                    return NativeLanguage(zhTW);
            }
            return NativeLanguage(zh);
        }
        // Keeps what stands before the first separator, so "fr_CA" is looked up as "fr"; a tag
        // without one is used whole.
        qsizetype cut = 0;
        while (cut < lower.size() && lower.at(cut) != u'-' && lower.at(cut) != u'_')
            ++cut;
        const QString base = lower.left(cut);
        if (base == u"en")
            continue;
        if (auto language = fromRawValue(base))
            return language;
    }
    return std::nullopt;
}

std::optional<NativeLanguage> NativeLanguage::deviceGuess()
{
    return from(QLocale::system().uiLanguages());
}

ExplainLanguage NativeLanguage::firstRunExplain(std::optional<NativeLanguage> deviceGuess)
{
    // Only whether a guess exists matters, not which language it is; without one, explanations
    // start in English.
    return deviceGuess ? ExplainLanguage::native : ExplainLanguage::en;
}

QJsonValue NativeLanguage::toJson() const
{
    return code();
}

NativeLanguage NativeLanguage::fromJson(const QJsonValue &json)
{
    if (json.isString()) {
        if (auto language = fromRawValue(json.toString()))
            return *language;
    }
    // An unknown code or a non-string value throws instead of falling back to a default, so the
    // caller decides what a bad value means.
    throw DecodingError(QStringLiteral("Cannot initialize NativeLanguage from invalid value %1")
                            .arg(json.isString() ? json.toString() : QStringLiteral("a non-string value")));
}
