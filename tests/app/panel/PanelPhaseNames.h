#pragma once

#include "app/panel/PanelRunState.h"

#include <QString>

// The phase a test table names ("input", "reading", "streaming", "done", "failed").
inline PanelPhase phaseNamed(const QString &name)
{
    if (name == QLatin1String("reading"))
        return PanelPhase::reading;
    if (name == QLatin1String("streaming"))
        return PanelPhase::streaming;
    if (name == QLatin1String("done"))
        return PanelPhase::done;
    if (name == QLatin1String("failed"))
        return PanelPhase::failed;
    return PanelPhase::input;
}
