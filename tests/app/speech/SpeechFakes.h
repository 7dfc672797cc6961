/*
 * Stands in for the speech service and the sound output, so that tests control both replies and
 * time. Each client call records its text, queues a pending reply and suspends until the test
 * resolves that reply or the wait is cancelled. The audio side opens tracks that compute their
 * position from a shared fake clock, and their end or failure is signalled only when a test calls
 * for it.
 */
#pragma once

#include "app/speech/SpeechAudio.h"
#include "app/speech/SpeechClient.h"
#include "core/models/APIError.h"
#include "core/system/Completion.h"
#include "tests/support/FakeClock.h"

#include <QStringList>

#include <deque>

// Speech replies that the test settles one by one, in any order.
class ScriptedSpeechClient final : public SpeechClient
{
public:
    struct Pending
    {
        QString text;
        Completion<SpeakResult> reply;
    };
    struct PendingAlign
    {
        QString text;
        Completion<QList<ServerPhrase>> reply;
    };
    std::deque<Pending> speaks;
    std::deque<PendingAlign> aligns;
    QStringList spoken;
    QStringList aligned;

    QCoro::Task<SpeakResult> speak(QString text, SpokenLanguage, CancellationToken cancel) override
    {
        spoken.append(text);
        speaks.push_back({text, {}});
        // The coroutine waits on its own copy, which shares its outcome with the queued one that
        // the test resolves. Answered entries stay in the queue.
        Completion<SpeakResult> reply = speaks.back().reply;
        co_return co_await reply.wait(cancel);
    }
    QCoro::Task<QList<ServerPhrase>> align(QString text, CancellationToken cancel) override
    {
        aligned.append(text);
        aligns.push_back({text, {}});
        Completion<QList<ServerPhrase>> reply = aligns.back().reply;
        co_return co_await reply.wait(cancel);
    }
};

// Tracks whose position follows the fake clock from the moment they start playing.
class ClockAudio final : public SpeechAudio
{
public:
    class Track final : public SpeechTrack
    {
    public:
        Track(ClockAudio &owner, qint64 lengthMs)
            : m_owner(owner)
            , m_length(lengthMs)
        {
        }
        qint64 positionMs() const override
        {
            if (!m_started)
                return m_offset;
            // Capped at the length: a 2000 ms track sought to 500 and played for 300 ms is at 800,
            // and after 5 seconds at 2000.
            return std::min(m_length, m_offset + m_started->msecsTo(m_owner.clock.now()));
        }
        void seekMs(qint64 position) override { m_offset = position; }
        void play() override
        {
            m_started = m_owner.clock.now();
            ++m_owner.plays;
            if (m_owner.starts)
                Q_EMIT started();
        }
        // The position falls back to the last sought offset, not to where playback had got.
        void stop() override { m_started.reset(); }
        void finish() { Q_EMIT finished(); }
        void breakDown() { Q_EMIT failed(); }

    private:
        ClockAudio &m_owner;
        qint64 m_length;
        qint64 m_offset = 0;
        std::optional<QDateTime> m_started;
    };

    explicit ClockAudio(FakeClock &c)
        : clock(c)
    {
    }
    std::unique_ptr<SpeechTrack> open(const QByteArray &data) override
    {
        if (data.isEmpty() || data == "garbage")
            return nullptr;
        // Each byte stands for 100 ms, so a test picks the length by the size of its data.
        auto track = std::make_unique<Track>(*this, data.size() * 100);
        // Not owned: valid only while the caller keeps the returned track.
        last = track.get();
        ++opened;
        return track;
    }
    bool hasOutput() const override { return output; }

    FakeClock &clock;
    // Whether a sound output exists to play on.
    bool output = true;
    // Whether tracks start when asked to play (else they wait for good, silent).
    bool starts = true;
    Track *last = nullptr;
    int opened = 0;
    int plays = 0;
};
