/*
 * Converts the level, explanation language and input mode between enum values, raw strings and
 * JSON. Writing goes through rawValue(), reading through fromRawValue(), so each pair must agree
 * on the spelling. fromRawValue() reports an unknown string as an empty optional, while fromJson()
 * turns that, and a value that is no string, into a DecodingError.
 */
#include "core/models/Vocabulary.h"

#include "core/models/Json.h"
#include "core/text/NativeLanguage.h"

namespace {

// Marked noreturn because the fromJson() functions end with this call and have no return after it.
[[noreturn]] void corrupted(const char *type, const QJsonValue &json)
{
    // toString() on a non-string JSON value gives an empty string, which would tell nothing in the
    // message, hence the fixed wording.
    const QString shown = json.isString() ? json.toString() : QStringLiteral("a non-string value");
    // Both places are filled by one arg() call, so a "%1" inside the rejected value is shown as it
    // is and not replaced again.
    throw DecodingError(QStringLiteral("Cannot initialize %1 from invalid value %2")
                            .arg(QLatin1StringView(type), shown));
}

} // namespace

// ---- Level ----

const QList<Level> &Level::allCases()
{
    // fromRawValue() searches this list, so a level missing here could be written to JSON but not
    // read back.
    static const QList<Level> cases{a1, a2, b1, b2, c1};
    return cases;
}

std::optional<Level> Level::fromRawValue(const QString &rawValue)
{
    // Compares with rawValue() of each case, which keeps the spellings in one switch: "B2" matches
    // the fourth case, "b2" matches none.
    for (Level level : allCases()) {
        if (level.rawValue() == rawValue)
            return level;
    }
    return std::nullopt;
}

QString Level::rawValue() const
{
    switch (m_value) {
    case a1: return QStringLiteral("A1");
    case a2: return QStringLiteral("A2");
    case b1: return QStringLiteral("B1");
    case b2: return QStringLiteral("B2");
    case c1: return QStringLiteral("C1");
    }
    // Reached only when the stored number is none of the enumerators, since each of those returns
    // above.
    return {};
}

QString Level::label() const
{
    switch (m_value) {
    case a1: return QStringLiteral("A1 \u00B7 Beginner");
    case a2: return QStringLiteral("A2 \u00B7 Elementary");
    case b1: return QStringLiteral("B1 \u00B7 Intermediate");
    case b2: return QStringLiteral("B2 \u00B7 Upper intermediate");
    case c1: return QStringLiteral("C1 \u00B7 Advanced");
    }
    return {};
}

QJsonValue Level::toJson() const
{
    return rawValue();
}

Level Level::fromJson(const QJsonValue &json)
{
    if (json.isString()) {
        if (auto level = fromRawValue(json.toString()))
            return *level;
    }
    corrupted("Level", json);
}

// ---- ExplainLanguage ----

const QList<ExplainLanguage> &ExplainLanguage::allCases()
{
    static const QList<ExplainLanguage> cases{native, en};
    return cases;
}

std::optional<ExplainLanguage> ExplainLanguage::fromRawValue(const QString &rawValue)
{
    if (rawValue == u"tr")
        return ExplainLanguage(native);
    if (rawValue == u"en")
        return ExplainLanguage(en);
    return std::nullopt;
}

QString ExplainLanguage::rawValue() const
{
    // Whatever is not `native` is written as "en", so a third case would need its own branch here.
    return m_value == native ? QStringLiteral("tr") : QStringLiteral("en");
}

QString ExplainLanguage::label(NativeLanguage language) const
{
    return m_value == en ? QStringLiteral("Simple English") : language.nativeName();
}

ExplainLanguage ExplainLanguage::toggled() const
{
    // The enum value becomes an ExplainLanguage through the implicit constructor; toggling twice
    // gives the first choice again.
    return m_value == native ? en : native;
}

QJsonValue ExplainLanguage::toJson() const
{
    return rawValue();
}

ExplainLanguage ExplainLanguage::fromJson(const QJsonValue &json)
{
    if (json.isString()) {
        if (auto language = fromRawValue(json.toString()))
            return *language;
    }
    corrupted("ExplainLanguage", json);
}

// ---- InputMode ----

std::optional<InputMode> InputMode::fromRawValue(const QString &rawValue)
{
    // The comparison is exact: "Check" or "check " falls through to the empty optional.
    if (rawValue == u"check")
        return InputMode(check);
    if (rawValue == u"say")
        return InputMode(say);
    if (rawValue == u"mixed")
        return InputMode(mixed);
    return std::nullopt;
}

QString InputMode::rawValue() const
{
    switch (m_value) {
    case check: return QStringLiteral("check");
    case say: return QStringLiteral("say");
    case mixed: return QStringLiteral("mixed");
    }
    return {};
}

QJsonValue InputMode::toJson() const
{
    return rawValue();
}

InputMode InputMode::fromJson(const QJsonValue &json)
{
    // An unknown string leaves this block without returning and ends in the same error as a number
    // or null.
    if (json.isString()) {
        if (auto mode = fromRawValue(json.toString()))
            return *mode;
    }
    corrupted("InputMode", json);
}
