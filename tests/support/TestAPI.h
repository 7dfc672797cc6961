#pragma once

#include "core/client/FexloAPI.h"
#include "core/client/LiveAPIClient.h"
#include "core/client/SSEParser.h"
#include "core/models/Json.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>

#include <deque>
#include <memory>
#include <optional>

// A service client for the application's tests. Without a base address it is scripted:
// each correct() takes the next script (events, then a normal end or an error), or, when
// no script is queued, stays open so the test feeds it through the call's producer.
// With a base address it talks HTTP to a loopback stand-in: health, mistakes and the
// correction (posted to "correct", its events read when the answer is complete: "delta"
// data is text, "result" a result object, "saved" {"mistake_id": n}, "error"
// {"error": code, "message": text}).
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

    TestAPI() = default;
    TestAPI(QUrl base, QString userID, QNetworkAccessManager *session)
        : m_live(std::make_unique<LiveAPIClient>(std::move(base), std::move(userID), session))
    {
    }

    bool healthy = true;
    std::deque<Script> scripts;
    QList<Call> calls;
    QList<RemoteMistake> remoteMistakes;
    const LiveAPIClient *live() const { return m_live.get(); }

    QCoro::Task<bool> health(CancellationToken cancel = {}) override
    {
        if (!m_live)
            co_return healthy;
        try {
            QCoro::Task<QByteArray> task = get(QStringLiteral("health"), cancel);
            const QByteArray body = co_await std::move(task);
            co_return Json::parseObject(body).value(QLatin1String("ok")).toBool();
        } catch (...) {
            co_return false;
        }
    }

    EventStream<StreamEvent> correct(CorrectRequest request) override
    {
        auto channel = EventStream<StreamEvent>::make();
        calls.append(Call{request, channel.producer});
        if (m_live) {
            post(request, channel.producer);
        } else if (!scripts.empty()) {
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
    QCoro::Task<QList<RemoteMistake>> mistakes(CancellationToken cancel = {}) override
    {
        if (!m_live)
            co_return remoteMistakes;
        QCoro::Task<QByteArray> task = get(QStringLiteral("mistakes"), cancel);
        const QByteArray body = co_await std::move(task);
        QList<RemoteMistake> list;
        for (const QJsonValue &item : Json::parseObject(body).value(QLatin1String("items")).toArray())
            list.append(RemoteMistake::fromJson(item.toObject()));
        co_return list;
    }
    QCoro::Task<RemoteProfile> profile(CancellationToken = {}) override { return notScripted<RemoteProfile>(); }
    QCoro::Task<void> feedback(FeedbackRequest, CancellationToken = {}) override { co_return; }
    QCoro::Task<TranslateResult> translate(TranslateRequest, CancellationToken = {}) override
    {
        return notScripted<TranslateResult>();
    }

private:
    template<typename T>
    static QCoro::Task<T> notScripted()
    {
        co_await std::suspend_never{};
        throw APIError::unreachable(QStringLiteral("not scripted"));
    }

    static StreamEvent toEvent(const SSEParser::Event &event)
    {
        const QJsonObject json = QJsonDocument::fromJson(event.data.toUtf8()).object();
        if (event.name == QLatin1String("delta"))
            return StreamEvent::delta(event.data);
        if (event.name == QLatin1String("result"))
            return StreamEvent::result(CorrectionResult::fromJson(json));
        if (event.name == QLatin1String("saved"))
            return StreamEvent::saved(json.contains(QLatin1String("mistake_id"))
                                          ? std::optional<qint64>(json.value(QLatin1String("mistake_id")).toInteger())
                                          : std::nullopt);
        if (event.name == QLatin1String("error"))
            throw APIError::stream(json.value(QLatin1String("error")).toString(),
                                   json.value(QLatin1String("message")).toString());
        return StreamEvent::done(std::nullopt, std::nullopt, std::nullopt);
    }

    QCoro::Task<void> post(CorrectRequest request, EventStream<StreamEvent>::Producer producer)
    {
        try {
            const QByteArray body = QJsonDocument(request.toJson()).toJson(QJsonDocument::Compact);
            QCoro::Task<QByteArray> task = send(
                m_live->buildRequest(QStringLiteral("correct"), "POST", std::chrono::seconds(10), body), {});
            const QByteArray bytes = co_await std::move(task);
            SSEParser parser;
            QList<SSEParser::Event> events = parser.feed(bytes);
            events += parser.finish();
            for (const SSEParser::Event &event : events)
                producer.yield(toEvent(event));
            producer.finish();
        } catch (...) {
            producer.fail(std::current_exception());
        }
    }

    // One whole reply; a status outside 2xx is APIError::http, a loading failure unreachable.
    QCoro::Task<QByteArray> send(LiveAPIClient::Request request, CancellationToken cancel)
    {
        QCoro::Task<LiveAPIClient::Loaded> task = LiveAPIClient::load(m_live->session(), request, cancel);
        LiveAPIClient::Loaded loaded;
        try {
            loaded = co_await std::move(task);
        } catch (const OperationCancelled &) {
            throw;
        } catch (...) {
            throw APIError::unreachable(QStringLiteral("loading failed"));
        }
        if (loaded.status < 200 || loaded.status > 299)
            throw LiveAPIClient::httpError(loaded.status, loaded.body, std::nullopt);
        co_return loaded.body;
    }
    QCoro::Task<QByteArray> get(QString path, CancellationToken cancel)
    {
        return send(m_live->buildRequest(path, "GET", std::chrono::milliseconds(2500)), cancel);
    }

    std::unique_ptr<LiveAPIClient> m_live;
};
