#include "app/store/DrillMembership.h"

#include "app/store/StoreQueries.h"
#include "core/text/Unicode.h"

bool isInDrill(const CorrectionResult &result, ModelContext &context)
{
    if (const auto &mistake = result.mistake) {
        const QString wrong = Unicode::lowercased(mistake->wrong);
        const QString fix = Unicode::lowercased(mistake->fix);
        for (const auto &record : allMistakes(context)) {
            if (Unicode::lowercased(record->wrong) == wrong && Unicode::lowercased(record->fix) == fix
                && !record->card().isMastered())
                return true;
        }
    }
    if (const auto &chunk = result.chunk) {
        const QString english = Unicode::lowercased(chunk->english);
        for (const auto &record : allChunks(context)) {
            if (Unicode::lowercased(record->english) == english && !record->card().isMastered())
                return true;
        }
    }
    return false;
}
