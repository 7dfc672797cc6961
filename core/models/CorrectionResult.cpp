/*
 * Turns the service's answer to a correction into a CorrectionResult, reading each part under
 * several possible key names and using defaults for what is missing or has the wrong type. decode
 * parses the bytes and passes the value to fromJson, which rejects anything but an object and then
 * calls small readers for the compound parts. The readers share no state and leave the JSON object
 * unchanged, so none depends on another having run. The checks at the end of fromJson work on the
 * finished result, because they drop a mistake or chunk that was read but carries no text.
 */
#include "core/models/CorrectionResult.h"

#include "core/models/Json.h"
#include "core/text/Unicode.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace {

using Keys = Json::Keys;
using L = QLatin1StringView;

// The fallback applies when no key holds a string. An empty string counts as found, so with
// "corrected" set to "" and "english" set to "Hi" the result is empty, not "Hi".
QString stringOr(const QJsonObject &object, Keys keys, const QString &fallback = QString())
{
    return Json::string(object, keys).value_or(fallback);
}

// An absent or unknown mode ends up as check, since an empty optional compares unequal to every
// text here. The first key that holds a string decides: an unknown "inputType" is not rescued by a
// valid "mode".
InputMode readMode(const QJsonObject &json)
{
    const std::optional<QString> value = Json::string(json, {L("inputType"), L("input_type"), L("mode")});
    if (value == u"turkish" || value == u"say")
        return InputMode::say;
    if (value == u"mixed")
        return InputMode::mixed;
    return InputMode::check;
}

CorrectionResult::Status readStatus(const QJsonObject &json)
{
    // A status text takes precedence over "understandable". An unknown text becomes ok at once,
    // without a look at the flag.
    if (const std::optional<QString> status = Json::string(json, {L("status")}))
        return CorrectionResult::Status::fromRawValue(*status).value_or(CorrectionResult::Status::ok);
    // The comparison is true when the flag is present and false. A missing flag or one of another
    // type gives an empty optional, which is not equal to false, and so leads to ok.
    if (Json::boolean(json, {L("understandable")}) == false)
        return CorrectionResult::Status::unclear;
    return CorrectionResult::Status::ok;
}

// The explanation with its own language key wins; the plain "explanation" fills the slot of its
// language when that key has no string. With "explanation" = "x" and "explanation_lang" = "en",
// the English slot gets "x" and the Turkish one stays empty; without the language key it is the
// other way round.
Mistake mistakeFromMistake(const QJsonObject &m)
{
    const QString explanation = stringOr(m, {L("explanation")});
    // A single "explanation" without a language is the native-language one.
    const bool english = Json::string(m, {L("explanation_lang")}) == u"en";
    const std::optional<QString> tr = Json::string(m, {L("explanation_tr")});
    const std::optional<QString> en = Json::string(m, {L("explanation_en")});
    return Mistake(stringOr(m, {L("wrong")}), stringOr(m, {L("fix")}),
                   stringOr(m, {L("category")}, QStringLiteral("other")),
                   tr ? *tr : (english ? QString() : explanation),
                   en ? *en : (english ? explanation : QString()));
}

Mistake mistakeFromMainMistake(const QJsonObject &m)
{
    return Mistake(stringOr(m, {L("original")}), stringOr(m, {L("fixed")}),
                   stringOr(m, {L("ruleKey")}, QStringLiteral("other")), stringOr(m, {L("explanation_tr")}),
                   stringOr(m, {L("explanation_en")}));
}

// The first of the two objects found decides, even if its fields turn out empty. In that case
// fromJson drops the mistake and "mainMistake" is not tried.
std::optional<Mistake> readMistake(const QJsonObject &json)
{
    if (const auto m = Json::object(json, {L("mistake")}))
        return mistakeFromMistake(*m);
    if (const auto m = Json::object(json, {L("mainMistake")}))
        return mistakeFromMainMistake(*m);
    return std::nullopt;
}

std::optional<Chunk> readChunk(const QJsonObject &json)
{
    const auto c = Json::object(json, {L("chunk")});
    if (!c)
        return std::nullopt;
    return Chunk(stringOr(*c, {L("english"), L("text")}), stringOr(*c, {L("turkish"), L("meaning_tr")}),
                 stringOr(*c, {L("note_tr")}), stringOr(*c, {L("note_en")}));
}

// One other-fixes array; an element that is neither a string nor an object ends it.
QList<CorrectionResult::OtherFix> otherFixesFrom(const QJsonArray &array)
{
    QList<CorrectionResult::OtherFix> fixes;
    for (const QJsonValue &element : array) {
        QString wrong;
        QString fix;
        QString category = QStringLiteral("other");
        if (element.isString()) {
            const QString whole = element.toString();
            // Splits at the right arrow. "a go → went" gives two parts, so wrong is "a go" and fix
            // is "went" once the spaces around the arrow are trimmed.
            const QStringList parts = whole.split(QChar(0x2192));
            if (parts.size() == 2) {
                wrong = Unicode::trimmedWhitespace(parts[0]);
                fix = Unicode::trimmedWhitespace(parts[1]);
            } else {
                // With no arrow, or more than one, the text cannot be divided into a pair. It is
                // kept whole as the wrong side and the fix stays empty.
                wrong = whole;
            }
        } else if (element.isObject()) {
            const QJsonObject o = element.toObject();
            wrong = stringOr(o, {L("original"), L("wrong")});
            fix = stringOr(o, {L("fixed"), L("fix")});
            category = stringOr(o, {L("ruleKey"), L("category")}, category);
        } else {
            break;
        }
        // An entry needs a wrong side, and one that changes nothing is skipped. An empty fix
        // passes, which lets the undivided texts from above through.
        if (!wrong.isEmpty() && !Unicode::equal(wrong, fix))
            fixes.append(CorrectionResult::OtherFix(wrong, fix, category));
    }
    return fixes;
}

// The keys are tried one at a time so that an array yielding no usable fix does not hide a later
// one. An empty "otherMistakes" therefore still lets "other_fixes" supply the list; lists from
// different keys are not merged.
QList<CorrectionResult::OtherFix> readOtherFixes(const QJsonObject &json)
{
    for (L key : {L("otherMistakes"), L("other_fixes"), L("more"), L("extra_changes")}) {
        if (const auto array = Json::array(json, {key})) {
            QList<CorrectionResult::OtherFix> fixes = otherFixesFrom(*array);
            if (!fixes.isEmpty())
                return fixes;
        }
    }
    return {};
}

std::optional<CorrectionResult::Alternative> alternativeFrom(const QJsonValue &element)
{
    if (element.isString())
        return CorrectionResult::Alternative(QString(), element.toString());
    if (!element.isObject())
        return std::nullopt;
    const QJsonObject o = element.toObject();
    // The sentence is what makes an object an alternative; label and meaning may be missing. An
    // empty sentence is accepted here and removed later in readAlternatives, so it does not end
    // the list in alternativesFrom.
    const auto sentence = Json::string(o, {L("sentence"), L("text"), L("corrected"), L("english")});
    if (!sentence)
        return std::nullopt;
    return CorrectionResult::Alternative(stringOr(o, {L("label"), L("meaning"), L("title")}), *sentence,
                                         Json::string(o, {L("meaning_tr")}));
}

// The elements of an array up to the first one that gives no alternative.
QList<CorrectionResult::Alternative> alternativesFrom(const QJsonArray &array)
{
    QList<CorrectionResult::Alternative> list;
    for (const QJsonValue &element : array) {
        auto alternative = alternativeFrom(element);
        if (!alternative)
            break;
        list.append(std::move(*alternative));
    }
    return list;
}

// Accepts a single text, an array, an object with an "options" array, or an object that is itself
// one alternative. Other shapes give an empty list.
QList<CorrectionResult::Alternative> rawAlternatives(const QJsonValue &value)
{
    if (value.isString())
        return {CorrectionResult::Alternative(QString(), value.toString())};
    if (value.isArray())
        return alternativesFrom(value.toArray());
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        // An "options" array takes precedence over the object's own sentence, even when the array
        // is empty.
        if (const auto options = Json::array(o, {L("options")}))
            return alternativesFrom(*options);
        if (auto single = alternativeFrom(value))
            return {std::move(*single)};
    }
    return {};
}

QList<CorrectionResult::Alternative> readAlternatives(const QJsonObject &json)
{
    // A present "did_you_mean" of any shape decides alone, even when it yields nothing.
    QJsonValue value;
    // Json::has counts null as absent, so a null "did_you_mean" still lets "didYouMean" be read.
    if (Json::has(json, L("did_you_mean")))
        value = json.value(L("did_you_mean"));
    else if (Json::has(json, L("didYouMean")))
        value = json.value(L("didYouMean"));
    else
        return {};

    QList<CorrectionResult::Alternative> kept;
    QSet<QString> seen;
    // The loop keeps the returned list alive, so its elements can be trimmed in place and moved
    // out.
    for (CorrectionResult::Alternative &alternative : rawAlternatives(value)) {
        alternative.label = Unicode::trimmedWhitespaceAndNewlines(alternative.label);
        alternative.sentence = Unicode::trimmedWhitespaceAndNewlines(alternative.sentence);
        if (alternative.sentence.isEmpty())
            continue;
        // The key is built after trimming, so surrounding spaces do not make two sentences differ.
        // Of several sentences with the same key the first stays, along with its label and
        // meaning.
        const QString key = Unicode::caselessKey(alternative.sentence);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        kept.append(std::move(alternative));
        // The limit counts kept entries, not those read. With a maximum of 2, the sentences A, A,
        // B, C give A and B: the repeated A uses up no place.
        if (kept.size() == CorrectionResult::maxAlternatives)
            break;
    }
    return kept;
}

} // namespace

std::optional<CorrectionResult::Status> CorrectionResult::Status::fromRawValue(const QString &rawValue)
{
    if (rawValue == u"ok")
        return Status(ok);
    if (rawValue == u"nudge")
        return Status(nudge);
    if (rawValue == u"unclear")
        return Status(unclear);
    return std::nullopt;
}

QString CorrectionResult::Status::rawValue() const
{
    // There is no default case, so a compiler can point out an enumerator added without its text.
    // Each text must match the one in fromRawValue, or a status would not survive the way there
    // and back.
    switch (m_value) {
    case ok: return QStringLiteral("ok");
    case nudge: return QStringLiteral("nudge");
    case unclear: return QStringLiteral("unclear");
    }
    return {};
}

CorrectionResult::Alternative::Alternative(QString label, QString sentence, std::optional<QString> meaningTR)
    : label(std::move(label))
    , sentence(std::move(sentence))
    , meaningTR(std::move(meaningTR))
{
}

// Texts are compared through Unicode::equal, as in the other comparisons here. The fields are
// listed by hand, so a new field has to be added to be part of equality.
bool operator==(const CorrectionResult::Alternative &a, const CorrectionResult::Alternative &b)
{
    return Unicode::equal(a.label, b.label) && Unicode::equal(a.sentence, b.sentence)
        && Unicode::equal(a.meaningTR, b.meaningTR);
}

CorrectionResult::OtherFix::OtherFix(QString wrong, QString fix, QString category)
    : wrong(std::move(wrong))
    , fix(std::move(fix))
    , category(std::move(category))
{
}

bool operator==(const CorrectionResult::OtherFix &a, const CorrectionResult::OtherFix &b)
{
    return Unicode::equal(a.wrong, b.wrong) && Unicode::equal(a.fix, b.fix) && Unicode::equal(a.category, b.category);
}

CorrectionResult::CorrectionResult(Status status, InputMode mode, QString corrected, std::optional<Mistake> mistake,
                                   std::optional<Chunk> chunk, QStringList filledWords, std::optional<QString> nudge)
    : status(status)
    , mode(mode)
    , corrected(std::move(corrected))
    , mistake(std::move(mistake))
    , chunk(std::move(chunk))
    , filledWords(std::move(filledWords))
    , nudge(std::move(nudge))
{
}

CorrectionResult CorrectionResult::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw DecodingError(QStringLiteral("Expected a JSON object for the correction result."));
    const QJsonObject json = value.toObject();

    const QString corrected = stringOr(json, {L("corrected"), L("english")});
    const InputMode mode = readMode(json);
    // One element that is not a string makes the whole array count as missing, which leaves the
    // list empty.
    const QStringList filledWords = Json::stringArray(json, {L("filled_words")}).value_or(QStringList());
    const std::optional<QString> nudge = Json::string(json, {L("nudge")});
    std::optional<QString> meaningTR = Json::string(json, {L("meaning_tr")});
    // A blank meaning becomes no meaning, so the field is either absent or has visible content.
    // The nudge gets no such check and may be an empty text.
    if (meaningTR && Unicode::isBlank(*meaningTR))
        meaningTR.reset();
    const Status status = readStatus(json);

    CorrectionResult result(status, mode, corrected, readMistake(json), readChunk(json), filledWords, nudge);
    result.meaningTR = std::move(meaningTR);
    result.otherFixes = readOtherFixes(json);
    result.didYouMean = readAlternatives(json);

    // Empty teaching content is dropped rather than shown.
    if (result.mistake && result.mistake->wrong.isEmpty() && result.mistake->fix.isEmpty())
        result.mistake.reset();
    // The English text decides alone: a chunk with just a meaning or notes is dropped. A mistake,
    // by contrast, stays as long as either its wrong or its fix side has text.
    if (result.chunk && result.chunk->english.isEmpty())
        result.chunk.reset();
    return result;
}

CorrectionResult CorrectionResult::decode(const QByteArray &bytes)
{
    return fromJson(Json::parseValue(bytes));
}

bool operator==(const CorrectionResult &a, const CorrectionResult &b)
{
    return a.status == b.status && a.mode == b.mode && Unicode::equal(a.corrected, b.corrected)
        && a.mistake == b.mistake && a.chunk == b.chunk && Unicode::equal(a.filledWords, b.filledWords)
        && Unicode::equal(a.nudge, b.nudge) && a.otherFixes == b.otherFixes && a.didYouMean == b.didYouMean
        && Unicode::equal(a.meaningTR, b.meaningTR);
}
