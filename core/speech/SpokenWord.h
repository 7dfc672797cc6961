#pragma once

#include "core/FexloCoreExport.h"
#include "core/speech/TextRange.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One word of a text read aloud: its time in the audio and its place in the text
// (UTF-16 offsets, end exclusive). The service sends them with the audio of "speak";
// PhraseAligner::words makes them locally without times.
struct FEXLOCORE_EXPORT SpokenWord
{
    QString word;
    qint64 startMs = 0;
    qint64 endMs = 0;
    qint64 charStart = 0;
    qint64 charEnd = 0;

    // Location charStart, length charEnd - charStart (0 when that is negative).
    TextRange range() const;
    // Whether the word's offsets can cut `text`: 0 <= charStart <= charEnd <= its
    // length, neither inside a surrogate pair. The service's offsets are checked with
    // this before anything cuts the text with them.
    bool fitsIn(const QString &text) const;

    // Strict: all five keys required; throws DecodingError.
    static SpokenWord fromJson(const QJsonObject &json);

    bool operator==(const SpokenWord &other) const = default;
};

// One phrase with its meaning as the service sends it.
struct FEXLOCORE_EXPORT ServerPhrase
{
    QString en;
    std::optional<QString> tr;
    std::optional<qint64> startMs;
    std::optional<qint64> endMs;
    std::optional<qint64> charStart;
    std::optional<qint64> charEnd;

    // "en" required; the others absent when missing or null; throws DecodingError.
    static ServerPhrase fromJson(const QJsonObject &json);

    bool operator==(const ServerPhrase &other) const = default;
};
