#pragma once

#include "app/speech/SpeechAudio.h"
#include "app/speech/SpeechClient.h"
#include "core/speech/AlignedPhrase.h"
#include "core/speech/SpokenLanguage.h"
#include "core/speech/SpokenWord.h"
#include "core/speech/TextRange.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class Clock;

// Reads a text aloud with the service's voice and tells, while the audio plays, which
// word and which phrase is being spoken. It keeps the text cut into phrases (with their
// meanings where the service gives them) after playback, and replays one phrase from the
// audio it already has. Replies that arrive after a stop or a newer request are dropped.
// Main thread only.
class AlignedSpeechPlayer final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application model owns the one player.")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    using ClientProvider = std::function<std::shared_ptr<SpeechClient>()>;

    // Why the last speech failed.
    enum class Failure {
        noService,     // no live service to ask (no consent, or none configured)
        unreachable,   // the service could not be reached (no connection, timeout)
        serviceBusy,   // the service answered that it can't now (503, 429)
        serviceError,  // the service answered, but not with a voice
        notPlayable,   // the voice came but could not be played, or never started
        noSoundOutput, // the voice came but there is no sound output to play it on
    };
    Q_ENUM(Failure)
    // What a view shows of Listen for one text: loading its voice, or why it failed.
    struct Status
    {
        bool loading = false;
        std::optional<Failure> failure;
        friend bool operator==(const Status &, const Status &) = default;
    };

    // The label of the voice, as the service names it.
    static inline const QString serverVoiceLabel = QStringLiteral("Server voice (ElevenLabs)");
    // The highlight follows the audio this often (30 times a second).
    static constexpr std::chrono::milliseconds tickInterval{33};
    // A replayed phrase stops this long after its end.
    static constexpr qint64 phraseTailMs = 120;
    // Audio that has not started playing this long after play() has failed: a sound
    // system that takes the track and never plays it must not leave Listen playing.
    static constexpr std::chrono::milliseconds startLimit{5000};

    // Why a speech request that threw failed.
    static Failure failureOf(const std::exception_ptr &error);

    AlignedSpeechPlayer(std::shared_ptr<SpeechAudio> audio, Clock &clock, QObject *parent = nullptr);
    ~AlignedSpeechPlayer() override;

    // ---- what views draw ----
    // The text being spoken or about to be; nothing when idle.
    std::optional<QString> text() const { return m_text; }
    // The word being spoken, in `text`.
    std::optional<TextRange> range() const { return m_range; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> lastSource() const { return m_lastSource; }
    // The text that `phrases` belong to.
    std::optional<QString> phrasesText() const { return m_phrasesText; }
    const QList<AlignedPhrase> &phrases() const { return m_phrases; }
    std::optional<qsizetype> phraseIndex() const { return m_phraseIndex; }
    // The text whose speech failed last, and why.
    std::optional<QString> failedText() const { return m_failedText; }
    std::optional<Failure> failure() const
    {
        return m_failedText ? std::optional<Failure>(m_failure) : std::nullopt;
    }
    // Listen's state for `text` (compared as speech trims it): loading while its voice is
    // on its way, the failure while it is the text that failed last.
    Status statusOf(const QString &text) const;
    // Drops the failure kept for the last text (the user has moved on).
    void forgetFailure() { setFailedText(std::nullopt); }

    // Where speech comes from: the caller sets it before asking for speech; it may give
    // nothing (no live service, no consent).
    void setClient(ClientProvider provider) { m_client = std::move(provider); }

    void speak(const QString &text, SpokenLanguage lang = SpokenLanguage::en);
    void stop();
    void playPhrase(qsizetype index);
    // `phrasesText` is `text` and at least one phrase has a meaning.
    bool hasMeanings(const QString &text) const;

Q_SIGNALS:
    void textChanged();
    void rangeChanged();
    void isLoadingChanged();
    void lastSourceChanged();
    void phrasesTextChanged();
    void phrasesChanged();
    void phraseIndexChanged();
    void failedTextChanged();

private:
    struct Received
    {
        QString text;
        QByteArray audio;
        QList<SpokenWord> words;
    };
    struct TrackDeleter
    {
        // A track may be dropped from inside its own signal.
        void operator()(SpeechTrack *track) const { track->deleteLater(); }
    };
    using Track = std::unique_ptr<SpeechTrack, TrackDeleter>;

    template<typename T>
    void assign(T &member, const T &value, void (AlignedSpeechPlayer::*signal)())
    {
        if (member == value)
            return;
        member = value;
        Q_EMIT(this->*signal)();
    }
    void setText(const std::optional<QString> &value) { assign(m_text, value, &AlignedSpeechPlayer::textChanged); }
    void setRange(const std::optional<TextRange> &value) { assign(m_range, value, &AlignedSpeechPlayer::rangeChanged); }
    void setIsLoading(bool value) { assign(m_isLoading, value, &AlignedSpeechPlayer::isLoadingChanged); }
    void setLastSource(const std::optional<QString> &value)
    {
        assign(m_lastSource, value, &AlignedSpeechPlayer::lastSourceChanged);
    }
    void setPhraseIndex(const std::optional<qsizetype> &value)
    {
        assign(m_phraseIndex, value, &AlignedSpeechPlayer::phraseIndexChanged);
    }
    void setFailedText(const std::optional<QString> &value)
    {
        assign(m_failedText, value, &AlignedSpeechPlayer::failedTextChanged);
    }
    // Puts the service's phrases for `text` on it, else cuts it locally.
    void showPhrases(const QString &text, const QList<SpokenWord> &words);
    void fail(const QString &text, Failure failure);
    // Why received audio could not be played.
    Failure playbackFailure() const;
    void startPlaying(Track track, const QList<SpokenWord> &words);
    void tickStep();

    static QCoro::Task<void> alignTask(QPointer<AlignedSpeechPlayer> player, std::shared_ptr<SpeechClient> client,
                                       QString text, CancellationToken token);
    static QCoro::Task<void> speakTask(QPointer<AlignedSpeechPlayer> player, std::shared_ptr<SpeechClient> client,
                                       QString text, SpokenLanguage lang, qint64 request, CancellationToken token);
    static QCoro::Task<void> tickLoop(QPointer<AlignedSpeechPlayer> player, Clock *clock, CancellationToken token);

    std::optional<QString> m_text;
    std::optional<TextRange> m_range;
    bool m_isLoading = false;
    std::optional<QString> m_lastSource;
    std::optional<QString> m_phrasesText;
    QList<AlignedPhrase> m_phrases;
    std::optional<qsizetype> m_phraseIndex;
    std::optional<QString> m_failedText;
    Failure m_failure = Failure::noService;

    ClientProvider m_client;
    Track m_player;
    QList<SpokenWord> m_words;
    std::optional<Received> m_audio;
    std::optional<qint64> m_stopAtMs;
    // Time the track playing now has waited to start (while it has not).
    std::optional<std::chrono::milliseconds> m_waitedToStart;
    std::unique_ptr<CancellationSource> m_tick;
    qint64 m_request = 0;
    bool m_alignMissing = false;
    QHash<QString, QList<ServerPhrase>> m_pairs;

    std::shared_ptr<SpeechAudio> m_audioOut;
    Clock &m_clock;
    CancellationSource m_lifetime;
};
