#pragma once

#include "app/windows/ProfileRoutes.h"

#include <memory>

class Clock;
class ModelContext;
class Preferences;
class ProfileViewModel;
class QQmlEngine;
class QWidget;

// The profile window, ready for the window manager's factory:
//
//   case WindowKind::profile:
//       return ProfileWindow::make(engine, model.container().mainContext(), model.prefs(), clock, routes);
//
// Each time the window is shown or activated it takes the pending start page and
// computes its figures afresh.
namespace ProfileWindow {

std::unique_ptr<QWidget> make(QQmlEngine &engine, ModelContext &context, Preferences &prefs, Clock &clock,
                              ProfileRoutes routes);
// The view model of a window `make` built; nothing for another widget.
ProfileViewModel *viewModel(QWidget *window);

} // namespace ProfileWindow
