#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Vocabulary.h"

#include <QJsonObject>
#include <QString>

// A useful English phrase that an answer offers the user to keep.
struct FEXLOCORE_EXPORT Chunk
{
    QString english;
    // Its meaning in the user's native language.
    QString turkish;
    QString noteTR;
    QString noteEN;

    Chunk(QString english, QString turkish, QString noteTR, QString noteEN);

    // The note in `language`, falling back to the other one when it is empty.
    QString note(ExplainLanguage language) const;

    // Local JSON form (field names as keys).
    QJsonObject toJson() const;
    // Throws DecodingError when a key is missing or not a string.
    static Chunk fromJson(const QJsonObject &json);

    friend FEXLOCORE_EXPORT bool operator==(const Chunk &a, const Chunk &b);
};
