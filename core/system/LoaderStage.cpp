#include "core/system/LoaderStage.h"

#include <cmath>

namespace {

// The ease-in-out timing curve from (0,0) to (1,1) with control points (0.4,0), (0.6,1):
// solve x(s) = u by bisection, then read y(s).
double ease(double u)
{
    const auto x = [](double s) { return 3 * (1 - s) * (1 - s) * s * 0.4 + 3 * (1 - s) * s * s * 0.6 + s * s * s; };
    double lower = 0;
    double upper = 1;
    for (int i = 0; i < 30; ++i) {
        const double m = (lower + upper) / 2;
        if (u > x(m))
            lower = m;
        else
            upper = m;
    }
    const double s = (lower + upper) / 2;
    return 3 * (1 - s) * s * s + s * s * s;
}

} // namespace

QString LoaderStage::text(const QString &base, double elapsed)
{
    if (elapsed >= still)
        return QStringLiteral("Still working…");
    if (elapsed >= almost)
        return QStringLiteral("Almost there…");
    return base;
}

double LoaderStage::pulseOpacity(double t)
{
    // fmod keeps the dividend's sign; the second step wraps negative times into [0, 2).
    const double p = std::fmod(std::fmod(t, pulsePeriod) + pulsePeriod, pulsePeriod) / pulsePeriod;
    if (p < 0.5)
        return 1 - 0.5 * ease(2 * p);
    return 0.5 + 0.5 * ease(2 * p - 1);
}
