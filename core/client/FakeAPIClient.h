#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/FexloAPI.h"
#include "core/client/OfflineRules.h"
#include "core/learning/ReviewCard.h"
#include "core/models/CorrectRequest.h"
#include "core/models/CorrectionResult.h"
#include "core/models/DrillRecords.h"
#include "core/models/FeedbackRequest.h"
#include "core/models/Mistake.h"
#include "core/models/RemoteMistake.h"
#include "core/models/RemoteProfile.h"
#include "core/models/StreamEvent.h"
#include "core/models/TranslateRequest.h"
#include "core/models/TranslateResult.h"
#include "core/system/Calendar.h"
#include "core/system/Clock.h"
#include "core/system/EventStream.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <memory>
#include <optional>

// The backend that answers everything locally: corrections from the built-in rules and
// phrases, translations from the built-in sample, and the drill, answers, mistakes and
// profile from an in-memory store of the mistakes it has corrected itself. Nothing is
// persisted. A switch makes it fail like an unreachable service. Main thread; waits go
// through the injected clock. The answer to a long text is worked out on a worker
// thread, so that a long selection never holds the event loop.
class FEXLOCORE_EXPORT FakeAPIClient final : public FexloAPI
{
public:
    using Rule = OfflineRules::Rule;
    using Phrase = OfflineRules::Phrase;

    // One mistake met so far.
    struct Stored
    {
        qint64 id = 0;
        QString original;
        QString corrected;
        Mistake mistake;
        QDateTime lastSeen;
        qint64 seen = 1;
        ReviewCard card;
    };

    // `latency`: the pause before each streamed word (or group of words, see
    // maxPacedAnswer) and, four times, before a translation. `clock` gives "now" and the pauses and must outlive the client;
    // `calendar` decides where days begin.
    FakeAPIClient(std::chrono::milliseconds latency, bool healthy, Clock &clock,
                  Calendar calendar = Calendar::current());
    ~FakeAPIClient() override;

    // Texts up to this many characters are answered on the calling thread (a few
    // milliseconds at most).
    static constexpr qsizetype inlineChars = 20000;
    // A streamed answer takes at most about this long, however long the text: a short
    // answer comes one word per pause, a long one several words per pause.
    static constexpr std::chrono::milliseconds maxPacedAnswer{1500};

    static const QList<Rule> &rules() { return OfflineRules::rules(); }
    static const QList<Phrase> &phrases() { return OfflineRules::phrases(); }
    // The canned answer to a request, at once, without the network.
    static CorrectionResult respond(const CorrectRequest &request) { return OfflineRules::respond(request); }

    bool healthy() const;
    void setHealthy(bool healthy);
    const QList<FeedbackRequest> &feedbackLog() const;
    const QList<Stored> &store() const;

    QCoro::Task<bool> health(CancellationToken cancel = {}) override;
    EventStream<StreamEvent> correct(CorrectRequest request) override;
    QCoro::Task<QList<DrillItem>> drill(CancellationToken cancel = {}) override;
    QCoro::Task<DrillAnswerResult> answer(qint64 drillID, QString answer, CancellationToken cancel = {}) override;
    QCoro::Task<QList<RemoteMistake>> mistakes(CancellationToken cancel = {}) override;
    QCoro::Task<RemoteProfile> profile(CancellationToken cancel = {}) override;
    QCoro::Task<void> feedback(FeedbackRequest request, CancellationToken cancel = {}) override;
    QCoro::Task<TranslateResult> translate(TranslateRequest request, CancellationToken cancel = {}) override;

    struct State;

private:
    std::shared_ptr<State> m_state;
};
