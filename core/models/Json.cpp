/*
 * Parses and writes JSON and offers typed access to the members of an object. Parsing passes every
 * value through a filter that removes control characters from its texts, so the accessors see
 * filtered values when the object came from here. There are three kinds of access: the lenient
 * readers try several keys and skip wrong types, the require functions throw DecodingError, and
 * the optional functions accept an absent or null value but still throw for a wrong type. Shared
 * helpers hold the rules for whole numbers, string lists and missing values, so the kinds agree on
 * them.
 */
#include "core/models/Json.h"

#include "core/text/Unicode.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

// The text is held as UTF-8 by the base class and message turns it back, so characters outside
// ASCII survive.
DecodingError::DecodingError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString DecodingError::message() const
{
    return QString::fromStdString(what());
}

namespace {

// The service's texts without control characters (other than tab and line breaks):
// nothing it sends brings them into what is shown, stored, logged or pasted. A value is
// only rebuilt where a text in it changes; `changed` says whether it was.
QJsonValue withoutControls(const QJsonValue &value, bool *changed)
{
    *changed = false;
    switch (value.type()) {
    case QJsonValue::String: {
        const QString text = value.toString();
        QString kept = Unicode::withoutControls(text);
        // Comparing lengths is enough because filtering can only take characters away; an equal
        // length means nothing was removed.
        if (kept.size() == text.size())
            return value;
        *changed = true;
        return kept;
    }
    case QJsonValue::Array: {
        // The array shares its data with the value until replace is called, so an array with
        // nothing to filter is not copied.
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); ++i) {
            bool elementChanged = false;
            QJsonValue kept = withoutControls(array.at(i), &elementChanged);
            if (elementChanged) {
                array.replace(i, kept);
                *changed = true;
            }
        }
        return *changed ? QJsonValue(array) : value;
    }
    case QJsonValue::Object: {
        QJsonObject object = value.toObject();
        // keys returns a separate list, so the object can be changed inside the loop. Inserting
        // under an existing key replaces the value and adds no member.
        for (const QString &key : object.keys()) {
            bool memberChanged = false;
            QJsonValue kept = withoutControls(object.value(key), &memberChanged);
            if (memberChanged) {
                object.insert(key, kept);
                *changed = true;
            }
        }
        return *changed ? QJsonValue(object) : value;
    }
    // Numbers, Booleans and null hold no text and are returned as they are.
    default:
        return value;
    }
}

} // namespace

namespace Json {

QJsonValue parseValue(const QByteArray &bytes)
{
    // QJsonDocument only takes objects and arrays at the top; wrap so any value parses.
    QByteArray wrapped;
    // Two more bytes for the brackets, so the appends need no second allocation.
    wrapped.reserve(bytes.size() + 2);
    wrapped.append('[').append(bytes).append(']');
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    // Exactly one element must come out. The input 5 becomes [5] and passes; empty input becomes
    // [] and 1,2 becomes [1,2], which both parse but have zero and two elements and are rejected.
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        throw DecodingError(QStringLiteral("The data isn't valid JSON."));
    bool changed = false;
    return withoutControls(document.array().at(0), &changed);
}

QJsonObject parseObject(const QByteArray &bytes)
{
    const QJsonValue value = parseValue(bytes);
    if (!value.isObject())
        throw DecodingError(QStringLiteral("Expected a JSON object."));
    return value.toObject();
}

// The compact form has no line breaks: those inside texts are escaped, so the result is a single
// line.
QByteArray serialize(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray serialize(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// A number counts as whole by its value, not its spelling: 3.0 gives 3, while 3.5 gives nothing.
std::optional<qint64> toInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    // The limits are minus and plus 2 to the power of 63. The lower one fits in qint64 and is
    // allowed; the upper one is one too large and is excluded. The test must precede the cast,
    // whose result is undefined for a number out of range.
    if (number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

namespace {

// Returns the first value that pick accepts, in the order of the keys. An absent key yields an
// undefined value, which the picks used here refuse just as they refuse a wrong type, so the
// search goes on.
template<typename Pick>
auto firstOf(const QJsonObject &object, Keys keys, Pick pick) -> decltype(pick(QJsonValue()))
{
    for (QLatin1StringView key : keys) {
        // The condition asks whether the optional holds something, not what it holds. A Boolean
        // false, a zero or an empty text therefore ends the search as a found value.
        if (auto picked = pick(object.value(key)))
            return picked;
    }
    return std::nullopt;
}

// All or nothing: ["a", 1] gives no list rather than a shortened one. An empty array gives an
// empty list, which counts as a value.
std::optional<QStringList> toStringList(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

// Marked noreturn, as is wrongType, so callers can use the value after the check without an else
// branch.
[[noreturn]] void missing(QLatin1StringView key)
{
    throw DecodingError(QStringLiteral("No value for the key \"%1\".").arg(key));
}

[[noreturn]] void wrongType(QLatin1StringView key, const char *wanted)
{
    // Both texts go into one arg call, so a key that itself contains something like %1 is not
    // taken for a placeholder.
    throw DecodingError(QStringLiteral("Expected %1 for the key \"%2\".").arg(QLatin1StringView(wanted), key));
}

// Null is reported as missing here, before the caller's type check, so the error for a null member
// says that there is no value.
QJsonValue present(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        missing(key);
    return value;
}

} // namespace

std::optional<QString> string(const QJsonObject &object, Keys keys)
{
    return firstOf(object, keys, [](const QJsonValue &v) -> std::optional<QString> {
        if (v.isString())
            return v.toString();
        return std::nullopt;
    });
}

std::optional<bool> boolean(const QJsonObject &object, Keys keys)
{
    return firstOf(object, keys, [](const QJsonValue &v) -> std::optional<bool> {
        if (v.isBool())
            return v.toBool();
        return std::nullopt;
    });
}

std::optional<double> number(const QJsonObject &object, Keys keys)
{
    return firstOf(object, keys, [](const QJsonValue &v) -> std::optional<double> {
        if (v.isDouble())
            return v.toDouble();
        return std::nullopt;
    });
}

// A number with a fraction or outside the range of qint64 is skipped like a wrong type, and the
// next key gets its turn.
std::optional<qint64> integer(const QJsonObject &object, Keys keys)
{
    return firstOf(object, keys, [](const QJsonValue &v) { return toInteger(v); });
}

std::optional<QJsonObject> object(const QJsonObject &object, Keys keys)
{
    return firstOf(object, keys, [](const QJsonValue &v) -> std::optional<QJsonObject> {
        if (v.isObject())
            return v.toObject();
        return std::nullopt;
    });
}

std::optional<QJsonArray> array(const QJsonObject &object, Keys keys)
{
    return firstOf(object, keys, [](const QJsonValue &v) -> std::optional<QJsonArray> {
        if (v.isArray())
            return v.toArray();
        return std::nullopt;
    });
}

std::optional<QStringList> stringArray(const QJsonObject &object, Keys keys)
{
    return firstOf(object, keys, [](const QJsonValue &v) { return toStringList(v); });
}

// Tells nothing about the type: a member of the wrong type is still present. The optional
// functions rely on this to throw for such a member instead of ignoring it.
bool has(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return !value.isUndefined() && !value.isNull();
}

QString requireString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isString())
        wrongType(key, "a string");
    return value.toString();
}

bool requireBool(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isBool())
        wrongType(key, "a Boolean");
    return value.toBool();
}

double requireNumber(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isDouble())
        wrongType(key, "a number");
    return value.toDouble();
}

// The same error covers a value that is no number, one with a fraction and one out of range.
qint64 requireInteger(const QJsonObject &object, QLatin1StringView key)
{
    const auto value = toInteger(present(object, key));
    if (!value)
        wrongType(key, "a whole number");
    return *value;
}

QJsonObject requireObject(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isObject())
        wrongType(key, "an object");
    return value.toObject();
}

QJsonArray requireArray(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isArray())
        wrongType(key, "an array");
    return value.toArray();
}

QStringList requireStringArray(const QJsonObject &object, QLatin1StringView key)
{
    const auto list = toStringList(present(object, key));
    if (!list)
        wrongType(key, "an array of strings");
    return *list;
}

// This and the functions below first let absent or null pass as nothing, then leave the type check
// to the matching require function. For a string, null gives nothing, "" gives an empty text and 5
// throws.
std::optional<QString> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    if (!has(object, key))
        return std::nullopt;
    return requireString(object, key);
}

std::optional<bool> optionalBool(const QJsonObject &object, QLatin1StringView key)
{
    if (!has(object, key))
        return std::nullopt;
    return requireBool(object, key);
}

std::optional<qint64> optionalInteger(const QJsonObject &object, QLatin1StringView key)
{
    if (!has(object, key))
        return std::nullopt;
    return requireInteger(object, key);
}

std::optional<double> optionalNumber(const QJsonObject &object, QLatin1StringView key)
{
    if (!has(object, key))
        return std::nullopt;
    return requireNumber(object, key);
}

std::optional<QStringList> optionalStringArray(const QJsonObject &object, QLatin1StringView key)
{
    if (!has(object, key))
        return std::nullopt;
    return requireStringArray(object, key);
}

} // namespace Json
