#pragma once

#include "core/FexloCoreExport.h"

#include <QList>
#include <QString>

// A summary of the timings of one repeated action whose first run is a cold start.
// Times are milliseconds.
class FEXLOCORE_EXPORT LatencyStats
{
public:
    // Samples in the order they were taken; the first one is the cold start.
    explicit LatencyStats(const QList<double> &samples);

    // Nearest-rank percentile: the sorted value at rank ceil(p × n), clamped to the
    // list; 0 for no values. The median of an even count is the lower middle value.
    static double percentile(QList<double> values, double p);

    double cold() const { return m_cold; }
    const QList<double> &warm() const { return m_warm; }
    double warmMedian() const;
    double warmP95() const;
    // "cold 10.0 ms · warm median 30.0 ms · p95 50.0 ms (n=4)"; n counts warm samples.
    QString line() const;

    bool operator==(const LatencyStats &other) const = default;

private:
    double m_cold = 0;
    QList<double> m_warm;
};
