#pragma once

#include "core/FexloCoreExport.h"
#include "core/text/NativeLanguage.h"

#include <QJsonObject>
#include <QString>

// The body of a "translate" request.
struct FEXLOCORE_EXPORT TranslateRequest
{
    // As the user gave it: not trimmed or shortened.
    QString text;
    // The code of the user's native language.
    QString nativeLang;

    TranslateRequest(QString text, NativeLanguage nativeLang);

    // Keys "text" and "native_lang".
    QJsonObject toJson() const;
    // Strict: both keys required. Throws DecodingError.
    static TranslateRequest fromJson(const QJsonObject &json);

    friend bool operator==(const TranslateRequest &, const TranslateRequest &) = default;

private:
    TranslateRequest() = default;
};
