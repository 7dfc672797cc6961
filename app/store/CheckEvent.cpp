/*
 * Stores the mode as its raw value and leaves the other fields at their defaults, so the event
 * gets a fresh id.
 */
#include "app/store/CheckEvent.h"

CheckEvent::CheckEvent(const QDateTime &date, InputMode mode, std::optional<QString> sourceApp)
    : date(date)
    , modeRaw(mode.rawValue())
    , sourceApp(std::move(sourceApp))
{
}
