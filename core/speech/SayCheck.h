#pragma once

#include "core/FexloCoreExport.h"

#include <QString>

namespace SayCheck {

// Whether a transcript merely repeats the prompt: the same letters, ignoring case,
// accents, spaces, digits and punctuation. A transcript without letters is never one.
FEXLOCORE_EXPORT bool isEcho(const QString &transcript, const QString &prompt);

} // namespace SayCheck
