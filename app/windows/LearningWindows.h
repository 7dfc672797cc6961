#pragma once

#include "app/windows/DrillViewModel.h"
#include "app/windows/MenuBarViewModel.h"

#include <memory>
#include <optional>

class APIRouter;
class Clock;
class ModelContext;
class Preferences;
class QQmlEngine;
class QWidget;

// The views where stored learning comes back, ready for their owners: the drill window
// (for the window manager) and the popover's content (for the status item, which frames
// it). Both read the store's main context.
namespace LearningWindows {

std::unique_ptr<QWidget> drill(QQmlEngine &engine, ModelContext &context, Preferences &prefs, Clock &clock,
                               DrillViewModel::Routes routes,
                               std::optional<DrillViewModel::Preset> preset = std::nullopt);
// Its figures are read again each time it is shown.
std::unique_ptr<QWidget> popover(QQmlEngine &engine, ModelContext &context, Preferences &prefs, APIRouter &router,
                                 Clock &clock, MenuBarViewModel::Routes routes);

} // namespace LearningWindows
