// Lenient decoding of arbitrary bytes as a correction result: bad JSON or a value that
// is not an object may only throw DecodingError; nothing may crash.
#include "core/models/CorrectionResult.h"
#include "core/models/Json.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const CorrectionResult result = CorrectionResult::decode(bytes);
        // The result must be a usable value.
        if (result.didYouMean.size() > CorrectionResult::maxAlternatives)
            __builtin_trap();
        if (!(result == result))
            __builtin_trap();
    } catch (const DecodingError &) {
    }
    return 0;
}
