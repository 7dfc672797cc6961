/*
 * Reads words and phrases from the service's JSON and turns a word's offsets into a text range.
 * Parsing checks the keys but not the offsets against a text, so a word has to pass fitsIn()
 * before its range cuts one.
 */
#include "core/speech/SpokenWord.h"

#include "core/models/Json.h"

using namespace Qt::StringLiterals;

TextRange SpokenWord::range() const
{
    // Offsets 5 to 3 give an empty range at 5 instead of a negative length; fitsIn() rejects the
    // same word.
    return TextRange{qsizetype(charStart), qsizetype(std::max<qint64>(charEnd - charStart, 0))};
}

bool SpokenWord::fitsIn(const QString &text) const
{
    // Compared as 64-bit values first, so the narrowing to qsizetype below cannot change an
    // offset. An empty word with charStart equal to charEnd passes this check.
    if (charStart < 0 || charEnd < charStart || charEnd > text.size())
        return false;
    return TextRange{qsizetype(charStart), qsizetype(charEnd - charStart)}.isValidIn(text);
}

SpokenWord SpokenWord::fromJson(const QJsonObject &json)
{
    return SpokenWord{
        Json::requireString(json, "word"_L1),
        Json::requireInteger(json, "start_ms"_L1),
        Json::requireInteger(json, "end_ms"_L1),
        Json::requireInteger(json, "char_start"_L1),
        Json::requireInteger(json, "char_end"_L1),
    };
}

ServerPhrase ServerPhrase::fromJson(const QJsonObject &json)
{
    return ServerPhrase{
        Json::requireString(json, "en"_L1),
        Json::optionalString(json, "tr"_L1),
        Json::optionalInteger(json, "start_ms"_L1),
        Json::optionalInteger(json, "end_ms"_L1),
        Json::optionalInteger(json, "char_start"_L1),
        Json::optionalInteger(json, "char_end"_L1),
    };
}
