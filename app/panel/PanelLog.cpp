/*
 * Defines the panel's log category, with debug messages off by default.
 */
#include "app/panel/PanelLog.h"

Q_LOGGING_CATEGORY(panelLog, "ai.tessolt.fexlo.mac.panel", QtInfoMsg)
