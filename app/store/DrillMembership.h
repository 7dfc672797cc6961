#pragma once

#include "app/store/ModelContext.h"
#include "core/models/CorrectionResult.h"

// Whether a result's mistake (matched by its lower-cased wrong and fix) or chunk (by its
// lower-cased English) is stored and its review card is not mastered yet. False when
// nothing of it is stored.
bool isInDrill(const CorrectionResult &result, ModelContext &context);
