#pragma once

#include "core/client/FexloAPI.h"
#include "core/client/LiveAPIClient.h"
#include "core/client/SSEParser.h"
#include "core/system/Completion.h"
#include "core/models/Json.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>

#include <deque>
#include <memory>
#include <optional>

// A scripted service client for the application's tests: each correct() takes the next
// script (events, then a normal end or an error), or, when no script is queued, stays
// open so the test feeds it through the call's producer.
class TestAPI final : public FexloAPI
{
public:
    struct Script
    {
        QList<StreamEvent> events;
        std::exception_ptr error; // ends the stream with this error, else normally
    };
    struct Call
    {
        CorrectRequest request;
        EventStream<StreamEvent>::Producer producer;
    };


    // One translate() call: the test answers it through `answer` (resolve or reject).
    struct TranslateCall
    {
        TranslateRequest request;
        Completion<TranslateResult> answer;
    };

    bool healthy = true;
    QList<TranslateCall> translateCalls;
    std::deque<Script> scripts;
    QList<Call> calls;
    QList<RemoteMistake> remoteMistakes;
    std::exception_ptr mistakesError; // the mistakes list fails with this when set

    QCoro::Task<bool> health(CancellationToken = {}) override { co_return healthy; }

    EventStream<StreamEvent> correct(CorrectRequest request) override
    {
        auto channel = EventStream<StreamEvent>::make();
        calls.append(Call{request, channel.producer});
        if (!scripts.empty()) {
            Script script = std::move(scripts.front());
            scripts.pop_front();
            for (const StreamEvent &event : script.events)
                channel.producer.yield(event);
            if (script.error)
                channel.producer.fail(script.error);
            else
                channel.producer.finish();
        }
        return std::move(channel.stream);
    }

    QCoro::Task<QList<DrillItem>> drill(CancellationToken = {}) override { co_return {}; }
    QCoro::Task<DrillAnswerResult> answer(qint64, QString, CancellationToken = {}) override
    {
        return notScripted<DrillAnswerResult>();
    }
    QCoro::Task<QList<RemoteMistake>> mistakes(CancellationToken = {}) override
    {
        co_await std::suspend_never{};
        if (mistakesError)
            std::rethrow_exception(mistakesError);
        co_return remoteMistakes;
    }
    QCoro::Task<RemoteProfile> profile(CancellationToken = {}) override { return notScripted<RemoteProfile>(); }
    QCoro::Task<void> feedback(FeedbackRequest, CancellationToken = {}) override { co_return; }
    // Waits until the test settles the call, or the token is cancelled.
    QCoro::Task<TranslateResult> translate(TranslateRequest request, CancellationToken cancel = {}) override
    {
        Completion<TranslateResult> answer;
        translateCalls.append(TranslateCall{request, answer});
        co_return co_await answer.wait(std::move(cancel));
    }

private:
    template<typename T>
    static QCoro::Task<T> notScripted()
    {
        co_await std::suspend_never{};
        throw APIError::unreachable(QStringLiteral("not scripted"));
    }
};
