#pragma once

#include "core/models/CorrectionResult.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class CorrectionSession;
class Preferences;
class TranslateSession;
class ModelContext;

// Finished corrections for screenshot mode, without any service: the offline client's
// canned answer put straight into the correction session and recorded as a real check
// would be, and the small changes that turn it into each scene's state.
namespace ScreenshotFixtures {

// Put into every staged answer that has an explained mistake.
QList<CorrectionResult::OtherFix> sampleOtherFixes();
// Two "Did you mean" choices, without and with their meanings.
QList<CorrectionResult::Alternative> alternativesPlain();
QList<CorrectionResult::Alternative> alternativesWithMeanings();
inline const QString sampleRunID = QStringLiteral("sample-run");

// Asks the offline client for its answer to `input` (level B1, the settings' explanation
// language, casual tone, the detected mode) and shows it as a finished run: seen 4 times,
// offline as `offline` says. Records the check in `context` like a finished run, the
// mistake needing sync when `offline`. Leaves the input, source and retry state alone.
void stageCorrection(CorrectionSession &session, const QString &input, ModelContext &context, bool offline,
                     const std::optional<QString> &sourceApp, const QDateTime &now);

// The scenes' changes of the staged state.
void tryAgainChecked(CorrectionSession &session);
void tryAgainHint(CorrectionSession &session);
void tryAgainWriting(CorrectionSession &session);
void actionsOpen(CorrectionSession &session);
void explainMore(CorrectionSession &session);
void feedbackOpen(CorrectionSession &session);
void feedbackSent(CorrectionSession &session);
void feedbackWrongMeaning(CorrectionSession &session);
// These three change only a session that has a result.
void didYouMean(CorrectionSession &session);
void meaningOfCheck(CorrectionSession &session);
void meaningOfDidYouMean(CorrectionSession &session);
// As didYouMean, then the second choice picked (also without a result).
void didYouMeanPicked(CorrectionSession &session);
// A selection being read from Slack, which had no selection.
void readingSelection(CorrectionSession &session);

// The translate scenes' states: the built-in sample's answer for the user's language
// (none when the stub has none), a request on its way, and the service without translate.
void translateResult(TranslateSession &session, const Preferences &prefs);
void translateLoading(TranslateSession &session, const Preferences &prefs);
void translateNotOnServer(TranslateSession &session, const Preferences &prefs);

} // namespace ScreenshotFixtures
