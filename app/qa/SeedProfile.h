#pragma once

#include "core/system/Calendar.h"

#include <QDateTime>
#include <QSettings>
#include <QString>

class ModelContext;
class Preferences;

// The demo account's ready-made learning history: nine phrases and three explained
// mistakes, so the drill, the popover and the profile have content before the first check.
namespace SeedProfile {

// The demo account's user id.
inline const QString demoUserID = QStringLiteral("kiv");
// Set (in the standard domain) once the samples are stored.
inline const QString seededKey = QStringLiteral("seededKivProfile.v1");
// The source application of every sample record.
inline const QString sampleSource = QStringLiteral("Seed · this week");

} // namespace SeedProfile

// Stores the samples once for the demo user (any user with `force`), unless `defaults`
// already holds the flag. The flag is set only after the samples were saved; when the
// save fails the samples are taken back out of `context` and the next start tries again.
// Never reports anything. Main thread only.
void seedDemoProfile(const Preferences &prefs, ModelContext &context, QSettings &defaults, bool force,
                     const QDateTime &now, const Calendar &calendar = Calendar::current());
