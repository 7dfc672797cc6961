// Decodes arbitrary bytes as every JSON answer model of the service: an answer that
// does not fit may only throw DecodingError, and whatever decodes must equal
// itself and survive its own encoding. Nothing may crash.
#include "core/models/DrillRecords.h"
#include "core/models/Json.h"
#include "core/models/RemoteMistake.h"
#include "core/models/RemoteProfile.h"
#include "core/models/RemoteUser.h"
#include "core/models/TranslateResult.h"

#include <QJsonArray>

#include <cstdint>

namespace {

// Decodes `object` as T; what decodes must equal itself and decode again from its JSON.
template<typename T>
void roundTrip(const QJsonObject &object)
{
    try {
        const T value = T::fromJson(object);
        if (!(value == value))
            __builtin_trap();
        if (!(T::fromJson(value.toJson()) == value))
            __builtin_trap();
    } catch (const DecodingError &) {
    }
}

template<typename T>
void decodeOnly(const QJsonValue &json)
{
    try {
        const T value = T::fromJson(json);
        if (!(value == value))
            __builtin_trap();
    } catch (const DecodingError &) {
    }
}

// The object itself, and each object of an "items" list, as the list answers carry them.
template<typename T>
void eachItem(const QJsonObject &object)
{
    roundTrip<T>(object);
    for (const QJsonValue &item : object.value(QLatin1String("items")).toArray()) {
        if (item.isObject())
            roundTrip<T>(item.toObject());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonValue value;
    try {
        value = Json::parseValue(bytes);
    } catch (const DecodingError &) {
        return 0;
    }
    decodeOnly<TranslateResult>(value);
    if (!value.isObject())
        return 0;
    const QJsonObject object = value.toObject();
    eachItem<DrillItem>(object);
    eachItem<RemoteMistake>(object);
    roundTrip<DrillAnswerResult>(object);
    roundTrip<RemoteProfile>(object);
    roundTrip<RemoteUser>(object);
    return 0;
}
