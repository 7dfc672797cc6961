/*
 * Builds the body of a translate request, taking the language code from a NativeLanguage.
 */
#include "core/models/TranslateRequest.h"

#include "core/models/Json.h"

using namespace Qt::StringLiterals;

TranslateRequest::TranslateRequest(QString text, NativeLanguage nativeLang)
    : text(std::move(text))
    , nativeLang(nativeLang.code())
{
}

QJsonObject TranslateRequest::toJson() const
{
    return QJsonObject{{u"text"_s, text}, {u"native_lang"_s, nativeLang}};
}

TranslateRequest TranslateRequest::fromJson(const QJsonObject &json)
{
    // Starts from the private default constructor because the public one needs a NativeLanguage;
    // the code read from JSON is kept as it stands, unchecked.
    TranslateRequest request;
    request.text = Json::requireString(json, "text"_L1);
    request.nativeLang = Json::requireString(json, "native_lang"_L1);
    return request;
}
