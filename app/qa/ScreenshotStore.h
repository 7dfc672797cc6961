#pragma once

#include "core/system/Calendar.h"

#include <QDateTime>
#include <QString>

class ModelContext;

// The sample history that screenshot mode shows: ten explained mistakes, four saved
// phrases, two weeks of daily checks and four recent checks from known applications.
namespace ScreenshotStore {

// The English explanation of a sample mistake's category.
QString sampleExplanation(const QString &category);

// Inserts every sample record into `context` and saves once (a failed save is ignored).
// Main thread only.
void seed(ModelContext &context, const QDateTime &now, const Calendar &calendar = Calendar::current());

} // namespace ScreenshotStore
