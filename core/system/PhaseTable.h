#pragma once

#include "core/FexloCoreExport.h"

#include <QList>
#include <QString>

#include <optional>

// The phase timings of one run of the pipeline bench, in milliseconds:
// PhaseRun{.firstToken = 300, .rest = 700}.
struct FEXLOCORE_EXPORT PhaseRun
{
    // Upload and network time of the transcription request; absent for text-only runs.
    std::optional<double> upload;
    // The service's speech recognition time.
    std::optional<double> whisper;
    // From the correction request to its first streamed word.
    double firstToken = 0;
    // From the first word to the end of the correction.
    double rest = 0;
    // From the transcript to the correction request.
    double gap = 0;

    // From the end of the recording to the first corrected word.
    double toFirstWord() const;
    double total() const;

    bool operator==(const PhaseRun &other) const = default;
};

// Many bench runs as one row of a Markdown table.
namespace PhaseTable {

// The table's two header lines, without a final line feed.
FEXLOCORE_EXPORT QString header();
// "| label | n | " and seven median cells ("—" where a cell has no values), without a
// final line feed.
FEXLOCORE_EXPORT QString row(const QString &label, const QList<PhaseRun> &runs);

} // namespace PhaseTable
