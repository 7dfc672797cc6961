#pragma once

#include "core/FexloCoreExport.h"

#include <QString>
#include <QStringList>

// The user's list of words that corrections must leave alone (names, brands, terms).
namespace MyWords {

// The most entries a cleaned list holds.
inline constexpr int maxCount = 50;
// The most user-perceived characters an entry keeps.
inline constexpr int maxLength = 40;

// The starting list of the demo profile.
FEXLOCORE_EXPORT const QStringList &seed();

// Trimmed entries cut to `maxLength` characters, without empty entries or duplicates
// that differ only in case (the first one wins), at most `maxCount` of them.
FEXLOCORE_EXPORT QStringList clean(const QStringList &list);

// `list` with the comma-separated pieces of `text` appended, cleaned.
FEXLOCORE_EXPORT QStringList adding(const QString &text, const QStringList &list);

} // namespace MyWords
