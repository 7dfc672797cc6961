/*
 * Builds the body of a correction request and reads it back. There are two ways in: the public
 * constructor normalizes what a caller passes, while decoding stores the fields as received. Both
 * go through the private constructor for the five required fields and then set the optional ones.
 * Writing adds an optional key only when its field is set, so that first step decides what the
 * body contains.
 */
#include "core/models/CorrectRequest.h"

#include "core/models/Json.h"
#include "core/text/MyWords.h"
#include "core/text/Unicode.h"

namespace {

const QLatin1StringView textKey("text");
const QLatin1StringView levelKey("level");
const QLatin1StringView toneKey("tone");
const QLatin1StringView modeKey("mode");
const QLatin1StringView intentKey("intent");
const QLatin1StringView namesKey("names");
const QLatin1StringView previewKey("preview");
const QLatin1StringView nativeLangKey("native_lang");
const QLatin1StringView explainInKey("explain_in");

// The value of a required key, present and not null.
QJsonValue required(const QJsonObject &json, QLatin1StringView key)
{
    // An absent key would otherwise give an undefined value, and the error would come from the
    // type's own reader without naming the key.
    if (!Json::has(json, key))
        throw DecodingError(QStringLiteral("No value for the key \"%1\".").arg(key));
    return json.value(key);
}

} // namespace

// The empty tag type only selects this overload; being private, it keeps outside callers on the
// normalizing constructor.
CorrectRequest::CorrectRequest(Unnormalized, QString text, Level level, ExplainLanguage explainIn, QString tone,
                               InputMode mode)
    : text(std::move(text))
    , level(level)
    , explainIn(explainIn)
    , tone(std::move(tone))
    , mode(mode)
{
}

CorrectRequest::CorrectRequest(QString text, Level level, ExplainLanguage explainIn, QString tone, InputMode mode,
                               std::optional<QString> intent, const QStringList &names, bool preview,
                               NativeLanguage nativeLang)
    : CorrectRequest(Unnormalized(), std::move(text), level, explainIn, std::move(tone), mode)
{
    // An intent of " more formal " is stored as "more formal", while one of spaces alone leaves
    // the field absent. The parameter has the same name as the field, hence the explicit `this`.
    if (intent) {
        const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(*intent);
        if (!trimmed.isEmpty())
            this->intent = trimmed;
    }
    // The emptiness test follows the cleaning, so a list that is cleaned down to nothing is left
    // out as well.
    const QStringList cleaned = MyWords::clean(names);
    if (!cleaned.isEmpty())
        this->names = cleaned;
    // False is never stored here, so an ordinary run has no preview key in its body.
    if (preview)
        this->preview = true;
    this->nativeLang = nativeLang.code();
}

QJsonObject CorrectRequest::toJson() const
{
    // These five keys are written even when their text is empty, since fromJson requires them.
    QJsonObject json{
        {textKey, text},
        {levelKey, level.toJson()},
        {toneKey, tone},
        {modeKey, mode.toJson()},
        {explainInKey, explainIn.toJson()},
    };
    if (intent)
        json.insert(intentKey, *intent);
    if (names)
        json.insert(namesKey, QJsonArray::fromStringList(*names));
    if (preview)
        json.insert(previewKey, *preview);
    if (nativeLang)
        json.insert(nativeLangKey, *nativeLang);
    return json;
}

CorrectRequest CorrectRequest::fromJson(const QJsonObject &json)
{
    // The normalizing constructor would change the data here: a received preview of false would
    // vanish, and a missing native language would be replaced by the current one.
    CorrectRequest request(Unnormalized(), Json::requireString(json, textKey),
                           Level::fromJson(required(json, levelKey)),
                           ExplainLanguage::fromJson(required(json, explainInKey)),
                           Json::requireString(json, toneKey),
                           InputMode::fromJson(required(json, modeKey)));
    // Set afterwards because the private constructor leaves the four optional fields absent.
    request.intent = Json::optionalString(json, intentKey);
    request.names = Json::optionalStringArray(json, namesKey);
    request.preview = Json::optionalBool(json, previewKey);
    request.nativeLang = Json::optionalString(json, nativeLangKey);
    return request;
}

bool operator==(const CorrectRequest &a, const CorrectRequest &b)
{
    // An absent optional differs from a present one, so a decoded preview of false is not equal to
    // a missing preview.
    return Unicode::equal(a.text, b.text) && a.level == b.level && a.explainIn == b.explainIn
        && Unicode::equal(a.tone, b.tone) && a.mode == b.mode && Unicode::equal(a.intent, b.intent)
        && Unicode::equal(a.names, b.names) && a.preview == b.preview
        && Unicode::equal(a.nativeLang, b.nativeLang);
}
