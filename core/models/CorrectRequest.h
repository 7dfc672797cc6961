#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Vocabulary.h"
#include "core/text/NativeLanguage.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One request for a correction; its JSON form is the body posted to the service.
struct FEXLOCORE_EXPORT CorrectRequest
{
    // As the caller gives it (callers trim it).
    QString text;
    Level level;
    ExplainLanguage explainIn;
    // Every caller sends "casual".
    QString tone;
    InputMode mode;
    // What the user says they meant, when a fix is run again toward that meaning.
    std::optional<QString> intent;
    // Words that must not be corrected.
    std::optional<QStringList> names;
    // Present, and then true, only for a preview run.
    std::optional<bool> preview;
    // The code of the user's native language.
    std::optional<QString> nativeLang;

    // Normalizes as it stores: a blank intent, an empty cleaned word list and a false
    // preview are left absent, and the native language is always carried.
    CorrectRequest(QString text, Level level, ExplainLanguage explainIn, QString tone, InputMode mode,
                   std::optional<QString> intent = std::nullopt, const QStringList &names = {},
                   bool preview = false, NativeLanguage nativeLang = NativeLanguage::current());

    // Absent optionals are left out, never written as null.
    QJsonObject toJson() const;
    // Requires "text", "level", "tone", "mode" and "explain_in"; the optional keys may be
    // missing or null but fail when present with another type. Throws DecodingError.
    static CorrectRequest fromJson(const QJsonObject &json);

    friend FEXLOCORE_EXPORT bool operator==(const CorrectRequest &a, const CorrectRequest &b);

private:
    struct Unnormalized { };
    // Stores the fields as they are (decoding).
    CorrectRequest(Unnormalized, QString text, Level level, ExplainLanguage explainIn, QString tone, InputMode mode);
};
