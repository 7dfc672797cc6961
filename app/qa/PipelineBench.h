#pragma once

#include "app/session/CorrectionPhase.h"
#include "core/speech/SpokenLanguage.h"
#include "core/system/PhaseTable.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

class Clock;
class CorrectionSession;
class LiveAPIClient;

// The pipeline bench: how long one correction takes from the client's side, split into
// phases, for a typed sentence or recorded speech that the service first turns into
// text. It drives the application's own correction session as a check from the shortcut
// does, without showing anything.
namespace PipelineBench {

struct Case
{
    // The case as named on the command line: "text", or an audio file stem, "-" and a language.
    QString name;
    // The recorded speech; none for the typed case.
    std::optional<QByteArray> audio;
    // The language sent with the audio; none is sent as "auto".
    std::optional<SpokenLanguage> lang;
    // The text the typed case fixes; empty for audio cases.
    QString text;

    bool operator==(const Case &other) const = default;
};

// The typed case's sentence.
inline const QString sampleSentence = QStringLiteral("i want go to the office tomorrow but the meeting is cancel");
// Audio runs start at least this far apart.
constexpr int audioRunSpacingMs = 6500;
constexpr int pollMs = 5;

// The twelve closing phrases; run i of a case takes entry i mod 12.
const QStringList &suffixes();

// The cases that resolve, in spec order: "text" is the typed case; "<stem>-<lang>" reads
// "<stem>.m4a" in `audioDir` ("auto" sends no language, "tr" Turkish, anything else
// English). A spec of another shape, or whose file cannot be read, is dropped silently.
QList<Case> loadBenchCases(const QStringList &specs, const QString &audioDir);

// Adds `line` to `lines`, prints it and hands all lines to `onUpdate` when given.
void benchLog(const QString &line, QStringList &lines, const std::function<void(const QString &)> &onUpdate = {});

// One run's text: the base text, run `index`'s closing phrase and a time of day, so that
// no run repeats an earlier text (the session answers a known text from memory).
QString runText(const QString &base, int index, int hour, int minute);

// ---- the run lines ----
QString runLine(const QString &caseName, int number, const PhaseRun &run, const QString &baseText);
QString transcribeFailedLine(const QString &caseName, int number, const QString &errorText);
QString fixFailedLine(const QString &caseName, int number, const CorrectionPhase &phase,
                      const std::optional<QString> &errorText);
// "input", "reading", "streaming", "done", or failed("message").
QString phaseText(const CorrectionPhase &phase);
// An error as its type and values (not the user-facing text).
QString errorText(const std::exception_ptr &error);

// The report: the table header, one row per case, then every run line.
QString report(const QStringList &rows, const QStringList &lines);
// The table row of one case.
QString row(const Case &benchCase, const QList<PhaseRun> &runs);

// Runs `benchCase` `runs` times through `session`, one run after another, and gives the
// figures of the successful runs. Each run line goes to `log` as it is made. `clock`
// serves the waits (polling and spacing); times are read from the monotonic clock.
QCoro::Task<QList<PhaseRun>> run(Case benchCase, int runs, LiveAPIClient &client, CorrectionSession &session,
                                 std::function<void(const QString &)> log, Clock &clock);

} // namespace PipelineBench
