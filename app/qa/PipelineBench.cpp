/*
 * Measures the way from speech or typed text to a finished correction, phase by phase.
 * loadBenchCases() turns the specs into cases, and run() takes one case through its runs:
 * transcribing if there is audio, then a fix in the caller's session, polled until it stops
 * streaming. Each run ends in one log line; a run that succeeds also adds its figures to the list
 * that row() lays out for report(). The runs of a case follow one another because they share the
 * session.
 */
#include "app/qa/PipelineBench.h"

#include "app/qa/QAOutput.h"
#include "app/qa/QATasks.h"
#include "app/session/CorrectionSession.h"
#include "core/client/LiveAPIClient.h"
#include "core/models/APIError.h"
#include "core/models/Json.h"
#include "core/speech/LiveSpeech.h"
#include "core/system/Cancellation.h"
#include "core/system/Clock.h"
#include "core/system/PrintfFormat.h"
#include "core/text/Unicode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <typeinfo>

namespace PipelineBench {
namespace {

// Counted in graphemes, so that a cut doesn't split an emoji or an accented letter.
constexpr qsizetype quotedGraphemes = 60;
constexpr qsizetype errorGraphemes = 300;

double elapsedMs(const QElapsedTimer &since)
{
    return double(since.nsecsElapsed()) / 1e6;
}

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes first, else those put before the quotes would be doubled too: a"b becomes
    // "a\"b".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

} // namespace

const QStringList &suffixes()
{
    static const QStringList table{
        QStringLiteral("on monday"),      QStringLiteral("with my boss"),   QStringLiteral("at 9"),
        QStringLiteral("for the team"),   QStringLiteral("in the morning"), QStringLiteral("after lunch"),
        QStringLiteral("with nilo"),      QStringLiteral("on zoom"),        QStringLiteral("before friday"),
        QStringLiteral("at the office"),  QStringLiteral("this week"),      QStringLiteral("with the client"),
    };
    return table;
}

// A spec is "text" or a file name and a language, as in "memo-tr" for memo.m4a. Specs of another
// shape, such as "my-memo-tr" with its three pieces, and files that can't be read are dropped
// without a message.
QList<Case> loadBenchCases(const QStringList &specs, const QString &audioDir)
{
    QList<Case> cases;
    for (const QString &spec : specs) {
        if (spec == QStringLiteral("text")) {
            cases.append(Case{spec, std::nullopt, std::nullopt, sampleSentence});
            continue;
        }
        const QStringList pieces = spec.split(QLatin1Char('-'), Qt::SkipEmptyParts);
        if (pieces.size() != 2)
            continue;
        QFile file(QDir(audioDir).filePath(pieces[0] + QStringLiteral(".m4a")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray audio = file.readAll();
        // readAll() returns what it got before an error, so the error is asked for separately.
        if (file.error() != QFileDevice::NoError)
            continue;
        // "auto" leaves the language open; an ending other than "tr" and "auto" counts as English,
        // "memo-de" included.
        std::optional<SpokenLanguage> lang;
        if (pieces[1] == QStringLiteral("tr"))
            lang = SpokenLanguage::tr;
        else if (pieces[1] != QStringLiteral("auto"))
            lang = SpokenLanguage::en;
        cases.append(Case{spec, audio, lang, QString()});
    }
    return cases;
}

// Prints the new line at once but hands `onUpdate` the whole log so far.
void benchLog(const QString &line, QStringList &lines, const std::function<void(const QString &)> &onUpdate)
{
    lines.append(line);
    QAOutput::printOut(line + QLatin1Char('\n'));
    if (onUpdate)
        onUpdate(lines.join(QLatin1Char('\n')));
}

// Index 0 at 9:05 adds " on monday at 9:05"; index 12 comes round to the first suffix again. The
// index must not be negative.
QString runText(const QString &base, int index, int hour, int minute)
{
    return base + QLatin1Char(' ') + suffixes().at(index % suffixes().size()) + QStringLiteral(" at ")
        + QString::number(hour) + QLatin1Char(':') + PrintfFormat::format("%02d", minute);
}

// Phases without a figure show as 0, as upload and whisper do for a text case.
QString runLine(const QString &caseName, int number, const PhaseRun &run, const QString &baseText)
{
    return caseName
        + PrintfFormat::format(" #%d: upload %.0f whisper %.0f first %.0f rest %.0f total %.0f · ", number,
                               run.upload.value_or(0), run.whisper.value_or(0), run.firstToken, run.rest, run.total())
        + QLatin1Char('"') + Unicode::prefixGraphemes(baseText, quotedGraphemes) + QLatin1Char('"');
}

QString transcribeFailedLine(const QString &caseName, int number, const QString &errorText)
{
    return caseName + QStringLiteral(" #") + QString::number(number) + QStringLiteral(": transcribe failed: ") + errorText;
}

QString fixFailedLine(const QString &caseName, int number, const CorrectionPhase &phase,
                      const std::optional<QString> &errorText)
{
    return caseName + QStringLiteral(" #") + QString::number(number) + QStringLiteral(": fix failed: ")
        + phaseText(phase) + QStringLiteral(" · ")
        + (errorText ? Unicode::prefixGraphemes(*errorText, errorGraphemes) : QString());
}

QString phaseText(const CorrectionPhase &phase)
{
    switch (phase.kind()) {
    case CorrectionPhase::Kind::input:
        return QStringLiteral("input");
    case CorrectionPhase::Kind::reading:
        return QStringLiteral("reading");
    case CorrectionPhase::Kind::streaming:
        return QStringLiteral("streaming");
    case CorrectionPhase::Kind::done:
        return QStringLiteral("done");
    case CorrectionPhase::Kind::failed:
        // Leaves the switch for the return below, since this phase carries a message.
        break;
    }
    return QStringLiteral("failed(") + quoted(phase.message()) + QLatin1Char(')');
}

// Rethrows the error to sort it by type, so `error` must not be null: std::rethrow_exception() has
// no defined result for that. The first matching handler wins, which is why the general ones come
// last.
QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError &e) {
        switch (e.kind()) {
        case APIError::Case::Unreachable:
            return QStringLiteral("APIError.unreachable(") + quoted(e.message()) + QLatin1Char(')');
        case APIError::Case::Http:
            // One arg() call with all the values fills the places in a single pass, so a "%1"
            // inside the message stays as it is.
            return QStringLiteral("APIError.http(status: %1, code: %2, message: %3)")
                .arg(QString::number(e.status()), quoted(e.code()), quoted(e.message()));
        case APIError::Case::Stream:
            return QStringLiteral("APIError.stream(code: %1, message: %2)").arg(quoted(e.code()), quoted(e.message()));
        case APIError::Case::Decoding:
            return QStringLiteral("APIError.decoding(") + quoted(e.message()) + QLatin1Char(')');
        }
    } catch (const OperationCancelled &) {
        return QStringLiteral("OperationCancelled");
    } catch (const DecodingError &e) {
        return QStringLiteral("DecodingError(") + quoted(QString::fromUtf8(e.what())) + QLatin1Char(')');
    } catch (const std::exception &e) {
        return QString::fromUtf8(typeid(e).name()) + QLatin1Char('(') + quoted(QString::fromUtf8(e.what()))
            + QLatin1Char(')');
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

QString report(const QStringList &rows, const QStringList &lines)
{
    return PhaseTable::header() + QLatin1Char('\n') + rows.join(QLatin1Char('\n')) + QStringLiteral("\n\nRuns:\n")
        + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString row(const Case &benchCase, const QList<PhaseRun> &runs)
{
    return PhaseTable::row(QStringLiteral("linux ") + benchCase.name, runs);
}

// Gives the figures of the runs that succeeded, so the list can be shorter than `runs`. The case
// is copied into the coroutine; client, session and clock are references and must outlive it.
QCoro::Task<QList<PhaseRun>> run(Case benchCase, int runs, LiveAPIClient &client, CorrectionSession &session,
                                 std::function<void(const QString &)> log, Clock &clock)
{
    QList<PhaseRun> results;
    for (int index = 0; index < runs; ++index) {
        const int number = index + 1;
        QElapsedTimer started;
        started.start();

        PhaseRun figures;
        QString base = benchCase.text;
        if (benchCase.audio) {
            QElapsedTimer transcribing;
            transcribing.start();
            std::optional<LiveSpeech::Transcript> transcript;
            std::exception_ptr failure;
            try {
                auto call = LiveSpeech::transcribeTimed(client, *benchCase.audio, benchCase.lang);
                transcript = co_await std::move(call);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!transcript) {
                log(transcribeFailedLine(benchCase.name, number, errorText(failure)));
                // A failed run goes straight to the next one, without the spacing below.
                continue;
            }
            const double elapsed = elapsedMs(transcribing);
            if (transcript->serverMs)
                figures.whisper = double(*transcript->serverMs);
            // 1800 ms with 1300 reported by the server leave 500 for the upload. Without a server
            // figure the whole time counts as upload.
            figures.upload = elapsed - figures.whisper.value_or(0);
            base = transcript->text;
        }

        QElapsedTimer starting;
        starting.start();
        session.reset(std::nullopt);
        QRandomGenerator *random = QRandomGenerator::global();
        // The upper bounds are exclusive: hours 1 to 11, minutes 0 to 59.
        session.setInput(runText(base, index, int(random->bounded(1, 12)), int(random->bounded(0, 60))));
        session.startFix(std::nullopt, false);
        figures.gap = elapsedMs(starting);

        // Relies on startFix() having entered the streaming phase before it returns; in any other
        // phase the loop is skipped. The polling interval doesn't enter the figures, which are
        // read from the session.
        while (session.phase().is(CorrectionPhase::Kind::streaming)) {
            auto polling = QATasks::pause(clock, std::chrono::milliseconds(pollMs));
            co_await std::move(polling);
        }

        const std::optional<qint64> latency = session.latencyMs();
        const std::optional<qint64> done = session.doneMs();
        if (!session.phase().is(CorrectionPhase::Kind::done) || !latency || !done) {
            std::optional<QString> error;
            if (session.lastError)
                error = errorText(session.lastError);
            log(fixFailedLine(benchCase.name, number, session.phase(), error));
            continue;
        }
        figures.firstToken = double(*latency);
        // The part after the first token: with 400 and 1500 it is 1100.
        figures.rest = double(*done - *latency);
        results.append(figures);
        log(runLine(benchCase.name, number, figures, base));

        if (benchCase.audio) {
            // Counted from the start of the run, so a run longer than the spacing adds no pause.
            const double left = audioRunSpacingMs - elapsedMs(started);
            if (left > 0) {
                auto spacing = QATasks::pause(clock, std::chrono::milliseconds(qint64(left)));
                co_await std::move(spacing);
            }
        }
    }
    co_return results;
}

} // namespace PipelineBench
