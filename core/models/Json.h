#pragma once

#include "core/FexloCoreExport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <initializer_list>
#include <optional>
#include <stdexcept>

// The one way to read and write JSON. Parsed texts lose controls other than tab and line breaks.
//
// Lenient readers (the service's answers that change shape): a member that is missing,
// null or of another JSON type counts as missing, and alternative names are tried in
// order, the first present with the wanted type winning.
//
// Strict readers (records whose shape is fixed): a missing member or one of the wrong
// type throws DecodingError naming the member.

class FEXLOCORE_EXPORT DecodingError : public std::runtime_error
{
public:
    explicit DecodingError(const QString &message);
    QString message() const;
};

namespace Json {

using Keys = std::initializer_list<QLatin1StringView>;

// Parses `bytes` as a JSON object; throws DecodingError for bad JSON or another value.
FEXLOCORE_EXPORT QJsonObject parseObject(const QByteArray &bytes);
// Parses any JSON value (object, array, string, number...); throws DecodingError for bad JSON.
FEXLOCORE_EXPORT QJsonValue parseValue(const QByteArray &bytes);
// Compact UTF-8 JSON text of an object.
FEXLOCORE_EXPORT QByteArray serialize(const QJsonObject &object);
FEXLOCORE_EXPORT QByteArray serialize(const QJsonArray &array);

// ---- lenient: nothing when missing, null or of another type ----
FEXLOCORE_EXPORT std::optional<QString> string(const QJsonObject &object, Keys keys);
FEXLOCORE_EXPORT std::optional<bool> boolean(const QJsonObject &object, Keys keys);
FEXLOCORE_EXPORT std::optional<double> number(const QJsonObject &object, Keys keys);
// A JSON number that is a whole number in the 64-bit range.
FEXLOCORE_EXPORT std::optional<qint64> integer(const QJsonObject &object, Keys keys);
FEXLOCORE_EXPORT std::optional<QJsonObject> object(const QJsonObject &object, Keys keys);
FEXLOCORE_EXPORT std::optional<QJsonArray> array(const QJsonObject &object, Keys keys);
// An array whose elements are all strings; nothing when any element is not.
FEXLOCORE_EXPORT std::optional<QStringList> stringArray(const QJsonObject &object, Keys keys);
// Whether `key` is present and not null.
FEXLOCORE_EXPORT bool has(const QJsonObject &object, QLatin1StringView key);

// ---- strict: throw DecodingError ----
FEXLOCORE_EXPORT QString requireString(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT bool requireBool(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT double requireNumber(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT qint64 requireInteger(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT QJsonObject requireObject(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT QJsonArray requireArray(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT QStringList requireStringArray(const QJsonObject &object, QLatin1StringView key);
// Strict optionals: nothing when missing or null; a present value of the wrong type throws.
FEXLOCORE_EXPORT std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT std::optional<bool> optionalBool(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT std::optional<qint64> optionalInteger(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT std::optional<double> optionalNumber(const QJsonObject &object, QLatin1StringView key);
FEXLOCORE_EXPORT std::optional<QStringList> optionalStringArray(const QJsonObject &object, QLatin1StringView key);

// Whole-number check used by the integer readers: finite, integral, within qint64.
FEXLOCORE_EXPORT std::optional<qint64> toInteger(const QJsonValue &value);

} // namespace Json
