#pragma once

#include <QImage>
#include <QString>

class AppModel;

// "--screenshots DIR": stages every scene of the program from sample data (the panel in
// its states, the popover, the drill, the profile, onboarding, consent and settings),
// writes one PNG per scene into DIR from the program's own rendering, prints one line
// per scene and ends the application. It asks no service: every answer comes from the
// offline client and the store is the run's own in-memory store.
namespace ScreenshotMode {

// A comma-separated list of name prefixes; unset or empty selects every scene.
inline const char *const filterVariable = "FEXLO_SHOTS";
// "light" or "dark" (exactly) sets the run's appearance.
inline const char *const appearanceVariable = "FEXLO_SHOTS_APPEARANCE";
// "tr" (exactly) makes the run explain in Turkish.
inline const char *const explainVariable = "FEXLO_SHOTS_EXPLAIN";

// Whether `filter` (the filter variable's value) selects the scene `name`: every piece
// between commas, trimmed of blanks and tabs, that starts the name selects it; an empty
// filter, or a piece that trims to nothing, selects everything.
bool isSceneSelected(const QString &name, const QString &filter);
// The same with the filter variable as it is now.
bool isSceneSelected(const QString &name);

// Writes `image` as `<name>.png` in `dir`; gives the scene's result line, without the
// line feed ("screenshot <name> -> ok (offscreen)", or "-> failed").
QString writeShot(const QImage &image, const QString &name, const QString &dir);

// Prepares the run (folder, panel, environment, sample store) and starts the scenes;
// returns at once.
void run(AppModel &model, const QString &dir);

} // namespace ScreenshotMode
