#pragma once

#include <QLoggingCategory>

// The panel's log: its window's show and visibility lines and the first-frame timing.
Q_DECLARE_LOGGING_CATEGORY(panelLog)
