#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class AppModel;
class ModelContext;

// The panel's timing modes: how long the panel takes from the request to open to its
// first frame on screen ("--measure-panel"), and what it looks like in its first second
// ("--panel-frames"). Both drive the application's own panel and end the application.
namespace PanelMeasure {

inline const QString timingFileName = QStringLiteral("fexlo-panel-timing.txt");
// The longest an opening may take to reach the screen before the mode gives up on it.
constexpr std::chrono::milliseconds firstFrameLimit{5000};
// The frames of each shot, in milliseconds after its first frame.
inline const QList<int> frameOffsetsMs{0, 100, 300, 1000};
// The text the second shot's fix starts on.
inline const QString frameShotText = QStringLiteral("i want go to the office tomorrow but the meeting is cancel");

// 3000 check events over the last 90 days, so every timed opening works over a long history.
void seedDemoStore(ModelContext &context, const QDateTime &now);

// Runs `open` (which must begin a panel timing and show the panel) and waits for the
// panel's next first frame: its milliseconds, or nothing when `limit` passes first.
QCoro::Task<std::optional<double>> firstFrame(std::function<void()> open,
                                              std::chrono::milliseconds limit = firstFrameLimit);

struct Report
{
    // The three lines for standard output, without the final line feed.
    QString printed;
    // The two lines of the timing file, each ending in a line feed.
    QString file;
};
// The report of the opening times (the first is the cold one) and of the work before
// each opening's show.
Report report(const QList<double> &openings, const QList<double> &workBeforeShow);

// "<shot>-<offset as %04d>ms.png".
QString frameFileName(const QString &shot, int offsetMs);

// "--measure-panel": one cold and `warm` warm openings; prints the report, writes the
// timing file to `outputPath` and ends the application. Returns at once.
void run(AppModel &model, int warm, const QString &outputPath);
// "--panel-frames": four frames of the empty panel's first opening and four of an
// opening that reads a text and fixes it, as PNG files in `dir`; ends the application.
// Returns at once.
void recordPanelFrames(AppModel &model, const QString &dir);

} // namespace PanelMeasure
