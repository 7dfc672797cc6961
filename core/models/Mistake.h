#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Vocabulary.h"

#include <QJsonObject>
#include <QString>

// The one explained mistake of an answer, with its explanation in both languages.
struct FEXLOCORE_EXPORT Mistake
{
    QString wrong;
    QString fix;
    // Category key; labels come from the rule catalog.
    QString category;
    QString explanationTR;
    QString explanationEN;

    Mistake(QString wrong, QString fix, QString category, QString explanationTR, QString explanationEN);

    // The explanation in `language`, falling back to the other one when it is empty.
    QString explanation(ExplainLanguage language) const;

    // Local JSON form (field names as keys); not the service's answer format.
    QJsonObject toJson() const;
    // Throws DecodingError when a key is missing or not a string.
    static Mistake fromJson(const QJsonObject &json);

    friend FEXLOCORE_EXPORT bool operator==(const Mistake &a, const Mistake &b);
};
