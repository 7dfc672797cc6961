#pragma once

#include "app/services/SourceContext.h"
#include "app/session/AnswerDiff.h"
#include "app/speech/AlignedSpeechPlayer.h"
#include "core/models/CorrectionResult.h"
#include "core/models/FeedbackRequest.h"
#include "core/models/Vocabulary.h"
#include "core/text/RetryScore.h"
#include "core/text/WordDiff.h"

#include <QList>
#include <QString>

#include <optional>

// The phases of a correction run as the panel shows them.
enum class PanelPhase { input, reading, streaming, done, failed };

// What the panel's views read of the correction run, copied from it whenever it
// changes. The views compute everything they show from this value.
struct PanelRunState
{
    PanelPhase phase = PanelPhase::input;
    // The message shown in the failed phase.
    QString failure;
    QString input;
    // Ask for the message in the native language (the say-it hint).
    bool sayItHint = false;
    // How the input is written, once known (a long input is read off the main thread).
    std::optional<InputMode> inputMode;
    // How the text of the run was written, and the answer as it streams in.
    InputMode mode = InputMode::check;
    QString streamed;
    std::optional<CorrectionResult> result;
    std::optional<SourceContext> source;
    ExplainLanguage explainIn = ExplainLanguage::native;
    bool usedOffline = false;
    // The server's id of the run; none for offline answers.
    std::optional<QString> runID;
    std::optional<int> chosenAlternative;
    bool showFeedback = false;
    // The verdict the feedback card opens on (none in ordinary use).
    std::optional<FeedbackVerdict> feedbackPreset;
    bool showActions = false;
    bool explainMore = false;
    bool retrying = false;
    // The rewrite from memory, and whether the first-written sentence shows as its hint.
    QString retryText;
    bool retryHintVisible = false;
    // The rewrite's score, once it was checked.
    std::optional<RetryScore> retryScore;
    bool replaceWhenDone = false;
    std::optional<QString> intent;
    // The word difference of the input and the result, and whether the input is long.
    QList<WordDiff::Token> diffTokens;
    AnswerDiff::State diffState = AnswerDiff::State::none;
    bool isLongInput = false;
    // The current result's mistake or chunk is stored and still being drilled, and that
    // is in the store file (not waiting for a save that failed).
    bool inDrill = false;
    bool drillStored = true;
    // Recent checks offered in the empty input.
    int recentCount = 0;
    // How often the result's mistake has been seen, the feedback confirmation shown for
    // a moment, the server connection is offline, the user's level ("B1"), and today's
    // checks written in English first or in the native language only.
    qint64 seenCount = 0;
    std::optional<QString> feedbackConfirmation;
    bool connectionOffline = false;
    QString level;
    qint64 englishFirstToday = 0;
    qint64 nativeOnlyToday = 0;
    // Listen for the result's text (its voice loading, or why it failed), and whether the
    // user has left the AI services off.
    AlignedSpeechPlayer::Status listen;
    bool aiServicesOff = false;
};
