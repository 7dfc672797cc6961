#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/APIError.h"
#include "core/models/CorrectRequest.h"
#include "core/models/DrillRecords.h"
#include "core/models/FeedbackRequest.h"
#include "core/models/RemoteMistake.h"
#include "core/models/RemoteProfile.h"
#include "core/models/StreamEvent.h"
#include "core/models/TranslateRequest.h"
#include "core/models/TranslateResult.h"
#include "core/system/Cancellation.h"
#include "core/system/EventStream.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The one seam between the application and a correction backend: the live service or
// the offline client. Operations fail with APIError, or with OperationCancelled.
class FEXLOCORE_EXPORT FexloAPI
{
public:
    virtual ~FexloAPI() = default;

    // The backend is usable. Never throws.
    virtual QCoro::Task<bool> health(CancellationToken cancel = {}) = 0;
    // Starts the correction at once; failures arrive through the stream.
    virtual EventStream<StreamEvent> correct(CorrectRequest request) = 0;
    virtual QCoro::Task<QList<DrillItem>> drill(CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<DrillAnswerResult> answer(qint64 drillID, QString answer, CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<QList<RemoteMistake>> mistakes(CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<RemoteProfile> profile(CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<void> feedback(FeedbackRequest request, CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<TranslateResult> translate(TranslateRequest request, CancellationToken cancel = {}) = 0;

    // A whole correction drained from its stream.
    struct Drained
    {
        QString text;
        CorrectionResult result;
        std::optional<qint64> mistakeID;
    };

    // Reads the correction stream to its end: the deltas appended, the last result, the
    // id of the last "saved" event. A stream without a result is APIError::decoding.
    QCoro::Task<Drained> correctAll(CorrectRequest request, CancellationToken cancel = {})
    {
        EventStream<StreamEvent> stream = correct(std::move(request));
        QString text;
        std::optional<CorrectionResult> result;
        std::optional<qint64> mistakeID;
        while (std::optional<StreamEvent> event = co_await stream.next(cancel)) {
            if (const auto *delta = event->as<StreamEvent::Delta>())
                text += delta->text;
            else if (const auto *answer = event->as<StreamEvent::Result>())
                result = answer->result;
            else if (const auto *saved = event->as<StreamEvent::Saved>())
                mistakeID = saved->mistakeID;
        }
        if (!result)
            throw APIError::decoding(QStringLiteral("stream ended without a result"));
        co_return Drained{std::move(text), std::move(*result), mistakeID};
    }
};
