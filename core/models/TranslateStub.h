#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/TranslateRequest.h"
#include "core/models/TranslateResult.h"

#include <QString>

// The built-in sample translation, answered without the service.
class FEXLOCORE_EXPORT TranslateStub
{
public:
    TranslateStub() = delete;

    static QString sample();
    // The sample's translation for the request's native language; throws
    // APIError::unreachable for any other text.
    static TranslateResult respond(const TranslateRequest &request);
};
