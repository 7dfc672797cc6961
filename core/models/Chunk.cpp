/*
 * Carries a phrase with its meaning and two notes, picks the note to show, and converts the whole
 * to and from JSON. The same four keys are written and required, so an empty note is stored as an
 * empty string and not left out.
 */
#include "core/models/Chunk.h"

#include "core/models/Json.h"
#include "core/text/Unicode.h"

Chunk::Chunk(QString english, QString turkish, QString noteTR, QString noteEN)
    : english(std::move(english))
    , turkish(std::move(turkish))
    , noteTR(std::move(noteTR))
    , noteEN(std::move(noteEN))
{
}

QString Chunk::note(ExplainLanguage language) const
{
    // A text of spaces counts as not empty.
    if (language == ExplainLanguage::native)
        return noteTR.isEmpty() ? noteEN : noteTR;
    // If both notes are empty, the result is empty too.
    return noteEN.isEmpty() ? noteTR : noteEN;
}

QJsonObject Chunk::toJson() const
{
    return QJsonObject{
        {QStringLiteral("english"), english},
        {QStringLiteral("turkish"), turkish},
        {QStringLiteral("noteTR"), noteTR},
        {QStringLiteral("noteEN"), noteEN},
    };
}

Chunk Chunk::fromJson(const QJsonObject &json)
{
    // All four arguments are strings, so the compiler would not notice two of them swapped; their
    // order must follow the constructor.
    return Chunk(Json::requireString(json, QLatin1StringView("english")),
                 Json::requireString(json, QLatin1StringView("turkish")),
                 Json::requireString(json, QLatin1StringView("noteTR")),
                 Json::requireString(json, QLatin1StringView("noteEN")));
}

bool operator==(const Chunk &a, const Chunk &b)
{
    // Compared through the Unicode helper, as elsewhere in the models, and not with the plain
    // string operator.
    return Unicode::equal(a.english, b.english) && Unicode::equal(a.turkish, b.turkish)
        && Unicode::equal(a.noteTR, b.noteTR) && Unicode::equal(a.noteEN, b.noteEN);
}
