/*
 * Turns bench runs into Markdown table text. row() hands one getter per timing column to
 * medianCell(), which gathers the values present and takes their median through LatencyStats. The
 * getters must stay in the order of the column titles in header(), since nothing else ties the two
 * together.
 */
#include "core/system/PhaseTable.h"

#include "core/system/LatencyStats.h"
#include "core/system/PrintfFormat.h"

#include <functional>

double PhaseRun::toFirstWord() const
{
    // An absent phase adds 0, so a text-only run still gets a sum.
    return upload.value_or(0) + whisper.value_or(0) + gap + firstToken;
}

double PhaseRun::total() const
{
    return upload.value_or(0) + whisper.value_or(0) + gap + firstToken + rest;
}

QString PhaseTable::header()
{
    return QStringLiteral(
        "| run | n | upload + network | whisper | → fix request | first word | rest of fix | release → first word | total |\n"
        "|---|---|---|---|---|---|---|---|---|");
}

namespace {

QString medianCell(const QList<PhaseRun> &runs, const std::function<std::optional<double>(const PhaseRun &)> &value)
{
    QList<double> values;
    for (const PhaseRun &run : runs) {
        // Runs without the value are skipped, not counted as 0, so a median may rest on fewer runs
        // than the n column shows.
        if (const auto v = value(run))
            values.append(*v);
    }
    if (values.isEmpty())
        return QStringLiteral("—");
    // For 100, 200, 300 and 400 the index is ceil(0.5 × 4) - 1 = 1, so the cell shows 200.
    return PrintfFormat::format("%.0f", LatencyStats::percentile(values, 0.5));
}

} // namespace

QString PhaseTable::row(const QString &label, const QList<PhaseRun> &runs)
{
    // The last two cells are medians of each run's own sum, so they need not equal the sum of the
    // other medians.
    const QList<std::function<std::optional<double>(const PhaseRun &)>> cells{
        [](const PhaseRun &r) { return r.upload; },
        [](const PhaseRun &r) { return r.whisper; },
        [](const PhaseRun &r) { return std::optional<double>(r.gap); },
        [](const PhaseRun &r) { return std::optional<double>(r.firstToken); },
        [](const PhaseRun &r) { return std::optional<double>(r.rest); },
        [](const PhaseRun &r) { return std::optional<double>(r.toFirstWord()); },
        [](const PhaseRun &r) { return std::optional<double>(r.total()); },
    };
    QString text = QStringLiteral("| ") + label + QStringLiteral(" | ") + QString::number(runs.size()) + QStringLiteral(" | ");
    for (int i = 0; i < cells.size(); ++i) {
        text += medianCell(runs, cells[i]);
        text += i + 1 < cells.size() ? QStringLiteral(" | ") : QStringLiteral(" |");
    }
    return text;
}
