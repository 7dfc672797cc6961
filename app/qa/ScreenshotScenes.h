#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class AppModel;
class CorrectionSession;
class Preferences;
class TranslateSession;
class ModelContainer;
class QWidget;

// The scenes of screenshot mode, in the order they run. A scene is one entry: a panel
// state staged on the model's own correction session, or a window built for the shot.
namespace ScreenshotScenes {

// What the scenes of one run share.
struct Run
{
    AppModel &model;
    // Never written: the empty-state windows read it. Let go once they are done.
    std::unique_ptr<ModelContainer> emptyContainer;
    // The run's own settings domain stands in for the standard one wherever a window
    // keeps its state there, so the user's own settings stay as they are.
    std::shared_ptr<QSettings> windowDefaults;
};

// The correction panel in one state. By default: reset to the source of `app` with
// `input`, pause, stage the offline answer, then `fixture`.
struct PanelScene
{
    QString name;
    std::optional<QString> app;
    QString input;
    bool offline = false;
    std::function<void(CorrectionSession &)> fixture;
    // Instead of the reset and the staging: sets the session's fields itself.
    std::function<void(CorrectionSession &)> direct;
};

// The translate panel in one state: the panel in translate mode, the translate session
// reset to `input`, pause, then `fixture`.
struct TranslateScene
{
    QString name;
    QString input;
    std::function<void(TranslateSession &, const Preferences &)> fixture;
};

// A window of its own, built, shown, captured and closed.
struct WindowScene
{
    QString name;
    std::function<std::unique_ptr<QWidget>(Run &)> build;
};

// A change made between two scenes, whether or not either is selected.
struct BetweenScenes
{
    std::function<void(Run &)> apply;
};

using Step = std::variant<PanelScene, TranslateScene, WindowScene, BetweenScenes>;

std::vector<Step> steps();
// The names of steps(), in run order.
QStringList names();

} // namespace ScreenshotScenes
