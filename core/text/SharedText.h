#pragma once

#include "core/FexloCoreExport.h"

#include <QString>
#include <QStringList>

#include <optional>

// Chooses the text to check among the items another application shares.
namespace SharedText {

// The most user-perceived characters of a prepared text.
inline constexpr qsizetype maxLength = 1000;

// The first item that is neither blank nor a bare link, trimmed and cut to maxLength
// (at the last sentence end past the middle, else the last space); nothing when none.
FEXLOCORE_EXPORT std::optional<QString> prepare(const QStringList &items);

} // namespace SharedText
