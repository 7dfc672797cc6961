/*
 * Decodes the service's answer to a translation, whose key names and completeness vary. Only a
 * missing translation or a value that is not an object makes decoding fail; other gaps become
 * absent members or defaults. Idioms are gathered, cleared of empty phrases and then cut to the
 * limit by the constructor, in that order. The language and tone helpers derive their answers from
 * the stored members on each call.
 */
#include "core/models/TranslateResult.h"

#include "core/models/Json.h"
#include "core/text/Unicode.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The first key holding a whole list of idiom objects (one bad element skips the key).
QList<TranslateResult::Idiom> idiomsFrom(const QJsonObject &json)
{
    // An empty array counts as whole and ends the search: with "idioms" [] and a filled "phrases"
    // the result is empty. With "idioms" ["x"] the string spoils that key and "expressions" is
    // tried next.
    for (QLatin1StringView key : {"idioms"_L1, "expressions"_L1, "phrases"_L1}) {
        const QJsonValue value = json.value(key);
        if (!value.isArray())
            continue;
        QList<TranslateResult::Idiom> idioms;
        bool whole = true;
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isObject()) {
                whole = false;
                break;
            }
            idioms.append(TranslateResult::Idiom::fromJson(element));
        }
        if (whole)
            return idioms;
    }
    return {};
}

// Keeps the first idioms in the given order. The constructor calls this, so results built directly
// are limited too; the public list is not checked again if changed later.
QList<TranslateResult::Idiom> keptIdioms(QList<TranslateResult::Idiom> idioms)
{
    if (idioms.size() > TranslateResult::maxIdioms)
        idioms.erase(idioms.begin() + TranslateResult::maxIdioms, idioms.end());
    return idioms;
}

} // namespace

std::optional<TranslateResult::Direction> TranslateResult::Direction::fromRawValue(const QString &rawValue)
{
    if (rawValue == "to_native"_L1)
        return Direction(toNative);
    if (rawValue == "to_english"_L1)
        return Direction(toEnglish);
    return std::nullopt;
}

QString TranslateResult::Direction::rawValue() const
{
    return m_value == toEnglish ? u"to_english"_s : u"to_native"_s;
}

TranslateResult::Idiom::Idiom(QString phrase, QString meaning)
    : phrase(std::move(phrase))
    , meaning(std::move(meaning))
{
}

TranslateResult::Idiom TranslateResult::Idiom::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        throw DecodingError(u"Expected an idiom object."_s);
    const QJsonObject object = json.toObject();
    // A missing phrase becomes empty here instead of failing, and TranslateResult::fromJson then
    // drops that idiom. A missing meaning is kept as empty text.
    return Idiom(Json::string(object, {"phrase"_L1, "idiom"_L1, "expression"_L1, "text"_L1}).value_or(QString()),
                 Json::string(object, {"meaning"_L1, "explanation"_L1, "explain"_L1}).value_or(QString()));
}

TranslateResult::Chunk::Chunk(QString text, QString meaning)
    : text(std::move(text))
    , meaning(std::move(meaning))
{
}

TranslateResult::Chunk TranslateResult::Chunk::fromJson(const QJsonObject &json)
{
    return Chunk(Json::requireString(json, "text"_L1), Json::requireString(json, "meaning"_L1));
}

TranslateResult::TranslateResult(QString translation, std::optional<QString> meaning, std::optional<QString> tone,
                                 std::optional<QString> toneNote, QList<Idiom> idioms, Direction direction,
                                 std::optional<Chunk> chunk, std::optional<QString> nudge,
                                 std::optional<QString> nativeLang, std::optional<QString> sourceLang,
                                 std::optional<QString> targetLang)
    : direction(direction)
    , translation(std::move(translation))
    , meaning(std::move(meaning))
    , tone(std::move(tone))
    , toneNote(std::move(toneNote))
    , idioms(keptIdioms(std::move(idioms)))
    , chunk(std::move(chunk))
    , nudge(std::move(nudge))
    , nativeLang(std::move(nativeLang))
    , sourceLang(std::move(sourceLang))
    , explicitTarget(std::move(targetLang))
{
}

TranslateResult TranslateResult::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(u"Expected a JSON object."_s);
    const QJsonObject json = value.toObject();
    // An empty string still counts as a translation; only the absence of a string under all four
    // keys throws.
    const auto translation = Json::string(json, {"translation"_L1, "english"_L1, "translated"_L1, "text"_L1});
    if (!translation)
        throw DecodingError(u"No value for the key \"translation\": no translation."_s);

    // An absent optional never equals the text, so a missing, wrongly typed or unknown direction
    // falls to toNative.
    const Direction direction = Json::string(json, {"direction"_L1}) == u"to_english"_s ? Direction::toEnglish
                                                                                         : Direction::toNative;
    QList<Idiom> idioms = idiomsFrom(json);
    // Runs before the constructor cuts the list: phrases "", "a", "b", "c" end as a, b, c. Cutting
    // first would leave only a and b.
    idioms.removeIf([](const Idiom &idiom) { return idiom.phrase.isEmpty(); });

    std::optional<Chunk> chunk;
    if (const auto object = Json::object(json, {"chunk"_L1})) {
        try {
            // Chunk's reader is strict and throws before the assignment, so on failure the
            // optional stays empty.
            chunk = Chunk::fromJson(*object);
        } catch (const DecodingError &) {
            // an incomplete chunk is left out; the rest of the answer stands
        }
    }

    return TranslateResult(*translation, Json::string(json, {"meaning"_L1, "summary"_L1, "gist"_L1}),
                           Json::string(json, {"tone"_L1, "register"_L1}), Json::string(json, {"tone_note"_L1}),
                           std::move(idioms), direction, std::move(chunk), Json::string(json, {"nudge"_L1}),
                           Json::string(json, {"native_lang"_L1}), Json::string(json, {"source_lang"_L1, "from"_L1}),
                           Json::string(json, {"target_lang"_L1, "to"_L1}));
}

// Toward English the answer is "en" even if the service named another target. Toward the native
// language the result is absent when neither a target nor a native language was sent.
std::optional<QString> TranslateResult::targetLang() const
{
    if (direction == Direction::toEnglish)
        return u"en"_s;
    if (explicitTarget)
        return explicitTarget;
    return nativeLang;
}

std::optional<QString> TranslateResult::toneLabel() const
{
    if (!tone)
        return std::nullopt;
    // Trimming comes before the empty test, so a tone of spaces alone gives no label, and before
    // capitalizing, so the first character is a real one: " casual " becomes "Casual".
    const QString trimmed = Unicode::trimmedWhitespace(*tone);
    if (trimmed.isEmpty())
        return std::nullopt;
    return Unicode::capitalizedFirst(trimmed);
}

// Compares the stored explicitTarget, not targetLang(): two results toward English, one with
// target "en" and one with none, differ although both report "en".
bool operator==(const TranslateResult &a, const TranslateResult &b)
{
    return a.direction == b.direction && a.translation == b.translation && a.meaning == b.meaning
        && a.tone == b.tone && a.toneNote == b.toneNote && a.idioms == b.idioms && a.chunk == b.chunk
        && a.nudge == b.nudge && a.nativeLang == b.nativeLang && a.sourceLang == b.sourceLang
        && a.explicitTarget == b.explicitTarget;
}
