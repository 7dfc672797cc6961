#include "core/system/LatencyStats.h"

#include "core/system/PrintfFormat.h"

#include <algorithm>
#include <cmath>

LatencyStats::LatencyStats(const QList<double> &samples)
{
    if (samples.isEmpty())
        return;
    m_cold = samples.first();
    m_warm = samples.mid(1);
}

double LatencyStats::percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto n = values.size();
    // Clamped as a double first, so a fraction out of range (or not a number) can't
    // make an index outside the list.
    double index = std::ceil(p * double(n)) - 1;
    if (!(index >= 0))
        index = 0;
    if (index > double(n - 1))
        index = double(n - 1);
    return values.at(qsizetype(index));
}

double LatencyStats::warmMedian() const
{
    return percentile(m_warm, 0.5);
}

double LatencyStats::warmP95() const
{
    return percentile(m_warm, 0.95);
}

QString LatencyStats::line() const
{
    return PrintfFormat::format("cold %.1f ms · warm median %.1f ms · p95 %.1f ms (n=%d)", m_cold, warmMedian(),
        warmP95(), int(m_warm.size()));
}
