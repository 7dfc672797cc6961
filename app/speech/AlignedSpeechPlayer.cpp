/*
 * Speaks a text by asking the service for its audio and, alongside, for its phrases, then follows
 * playback with a timer loop that moves the word and phrase highlights. speak() shows locally cut
 * phrases at once; speakTask() and alignTask() replace them as replies arrive, in either order. A
 * request number, raised by stop(), marks late audio replies as stale, while late phrases are
 * still stored for their text. The last audio received is kept so that playPhrase() can replay
 * part of it without asking again.
 */
#include "app/speech/AlignedSpeechPlayer.h"

#include "core/models/APIError.h"
#include "core/speech/PhraseAligner.h"
#include "core/speech/SpeakTimeline.h"
#include "core/system/Clock.h"
#include "core/text/Unicode.h"

AlignedSpeechPlayer::AlignedSpeechPlayer(std::shared_ptr<SpeechAudio> audio, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_audioOut(std::move(audio))
    , m_clock(clock)
{
}

AlignedSpeechPlayer::~AlignedSpeechPlayer()
{
    // Ends the requests still under way; the loop sleeping on the clock has its own source and is
    // cancelled separately.
    m_lifetime.cancel();
    if (m_tick)
        m_tick->cancel();
}

void AlignedSpeechPlayer::stop()
{
    ++m_request; // a reply still on its way is dropped
    if (m_tick) {
        m_tick->cancel();
        m_tick.reset();
    }
    if (m_player) {
        // Disconnected first, so that nothing the track signals while stopping comes back into
        // this object. The phrases, the received audio and a kept failure are left alone, as
        // replay and the views still use them.
        m_player->disconnect(this);
        m_player->stop();
        m_player.reset();
    }
    m_words.clear();
    m_stopAtMs.reset();
    m_waitedToStart.reset();
    setText(std::nullopt);
    setRange(std::nullopt);
    setPhraseIndex(std::nullopt);
    setIsLoading(false);
}

void AlignedSpeechPlayer::showPhrases(const QString &text, const QList<SpokenWord> &words)
{
    QList<AlignedPhrase> placed;
    const auto known = m_pairs.constFind(text);
    // A stored empty list means the service was asked and had no phrases; it leads to the local
    // cut below, as does a list that could not be placed.
    if (known != m_pairs.constEnd() && !known->isEmpty())
        placed = PhraseAligner::place(*known, text, words);
    assign(m_phrasesText, std::optional<QString>(text), &AlignedSpeechPlayer::phrasesTextChanged);
    if (placed.isEmpty())
        placed = PhraseAligner::chunk(text, words);
    assign(m_phrases, placed, &AlignedSpeechPlayer::phrasesChanged);
}

void AlignedSpeechPlayer::fail(const QString &text, Failure failure)
{
    setLastSource(std::nullopt);
    stop();
    if (m_failedText == text && m_failure != failure) {
        // Same text, another cause: observers are told through the text's signal.
        m_failure = failure;
        Q_EMIT failedTextChanged();
        return;
    }
    // Set before the text, because the text's signal is what makes observers read failure().
    m_failure = failure;
    setFailedText(text);
}

AlignedSpeechPlayer::Failure AlignedSpeechPlayer::playbackFailure() const
{
    return m_audioOut && !m_audioOut->hasOutput() ? Failure::noSoundOutput : Failure::notPlayable;
}

AlignedSpeechPlayer::Failure AlignedSpeechPlayer::failureOf(const std::exception_ptr &error)
{
    try {
        // Rethrowing a null pointer is not allowed, so no error at all counts as serviceError, as
        // does any HTTP status other than 503 and 429 that is not an offline error.
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError &apiError) {
        if (apiError.isOffline())
            return Failure::unreachable;
        if (apiError.is(APIError::Case::Http) && (apiError.status() == 503 || apiError.status() == 429))
            return Failure::serviceBusy;
    } catch (...) {
    }
    return Failure::serviceError;
}

AlignedSpeechPlayer::Status AlignedSpeechPlayer::statusOf(const QString &text) const
{
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(text);
    Status status;
    if (trimmed.isEmpty())
        return status;
    // The loading flag covers the whole player, so it counts only for the text being spoken. Both
    // stored texts are trimmed, hence the trimmed comparison.
    status.loading = m_isLoading && m_text == trimmed;
    if (m_failedText == trimmed)
        status.failure = m_failure;
    return status;
}

void AlignedSpeechPlayer::speak(const QString &text, SpokenLanguage lang)
{
    stop();
    const QString trimmed = Unicode::trimmedWhitespaceAndNewlines(text);
    if (trimmed.isEmpty())
        return;
    setText(trimmed);
    showPhrases(trimmed, PhraseAligner::words(trimmed));
    // speakTask() carries this number and gives up if it has changed by the time the reply is in.
    const qint64 request = ++m_request;
    setFailedText(std::nullopt);
    const std::shared_ptr<SpeechClient> client = m_client ? m_client() : nullptr;
    if (!client) {
        fail(trimmed, Failure::noService);
        return;
    }
    // Set before the tasks start: a coroutine runs at once up to its first wait, and speakTask()
    // may already clear the flag there.
    setIsLoading(true);
    // Phrases are asked for once per text, since an empty answer is stored too, and not again for
    // any text after a 404.
    if (!m_pairs.contains(trimmed) && !m_alignMissing)
        alignTask(this, client, trimmed, m_lifetime.token());
    speakTask(this, client, trimmed, lang, request, m_lifetime.token());
}

QCoro::Task<void> AlignedSpeechPlayer::alignTask(QPointer<AlignedSpeechPlayer> player,
                                                 std::shared_ptr<SpeechClient> client, QString text,
                                                 CancellationToken token)
{
    QList<ServerPhrase> phrases;
    try {
        auto aligning = client->align(text, token);
        phrases = co_await std::move(aligning);
    } catch (const APIError &error) {
        // A service without phrases says so once; other failures keep the local phrases.
        if (player && error.is(APIError::Case::Http) && error.status() == 404)
            player->m_alignMissing = true;
        co_return;
    } catch (...) {
        co_return;
    }
    if (!player)
        co_return;
    // Stored without looking at the request number: phrases stay valid for their text even when
    // its speech was stopped.
    player->m_pairs.insert(text, phrases);
    if (player->m_phrasesText != text)
        co_return; // kept for the next time this text is spoken
    // The words that came with the audio carry its timing; before they arrive, the locally made
    // ones stand in.
    const QList<SpokenWord> words = player->m_words.isEmpty() ? PhraseAligner::words(text) : player->m_words;
    QList<AlignedPhrase> placed;
    if (!phrases.isEmpty())
        placed = PhraseAligner::place(phrases, text, words);
    if (placed.isEmpty())
        placed = PhraseAligner::chunk(text, words);
    player->assign(player->m_phrases, placed, &AlignedSpeechPlayer::phrasesChanged);
}

QCoro::Task<void> AlignedSpeechPlayer::speakTask(QPointer<AlignedSpeechPlayer> player,
                                                 std::shared_ptr<SpeechClient> client, QString text,
                                                 SpokenLanguage lang, qint64 request, CancellationToken token)
{
    std::optional<SpeakResult> spoken;
    std::exception_ptr error;
    try {
        auto speaking = client->speak(text, lang, token);
        spoken = co_await std::move(speaking);
    } catch (const OperationCancelled &) {
        co_return;
    } catch (...) {
        // Kept rather than reported here, so that the failure of an outdated request is dropped by
        // the check below like an outdated voice.
        error = std::current_exception();
    }
    if (!player || player->m_request != request)
        co_return;
    player->setIsLoading(false);
    if (!spoken) {
        player->fail(text, failureOf(error));
        co_return;
    }
    // The track is moved into a pointer that deletes with deleteLater(), because it may be let go
    // from inside its own signal.
    Track track(player->m_audioOut ? player->m_audioOut->open(spoken->audio()).release() : nullptr);
    if (!track) {
        player->fail(text, player->playbackFailure());
        co_return;
    }
    // An empty list is not stored, so it can't wipe out phrases that alignTask() has already
    // brought.
    if (!spoken->phrases().isEmpty())
        player->m_pairs.insert(text, spoken->phrases());
    player->m_audio = Received{text, spoken->audio(), spoken->words()};
    player->showPhrases(text, spoken->words());
    player->startPlaying(std::move(track), spoken->words());
}

void AlignedSpeechPlayer::startPlaying(Track track, const QList<SpokenWord> &words)
{
    m_player = std::move(track);
    m_words = words;
    setLastSource(serverVoiceLabel);
    SpeechTrack *playing = m_player.get();
    // Queued: the end and a failure are handled on a later turn, and only while this
    // track is still the one playing.
    connect(playing, &SpeechTrack::finished, this, [this, playing] {
        if (m_player.get() == playing)
            stop();
    }, Qt::QueuedConnection);
    connect(playing, &SpeechTrack::failed, this, [this, playing] {
        if (m_player.get() == playing && m_text)
            fail(*m_text, playbackFailure());
    }, Qt::QueuedConnection);
    // Starts the count before play(), since `started` is handled directly and may arrive during
    // that call; set afterwards, the count would run on for a track that is already playing.
    m_waitedToStart = std::chrono::milliseconds(0);
    connect(playing, &SpeechTrack::started, this, [this, playing] {
        if (m_player.get() == playing)
            m_waitedToStart.reset();
    });
    m_player->play();
    m_tick = std::make_unique<CancellationSource>();
    tickLoop(this, &m_clock, m_tick->token());
}

QCoro::Task<void> AlignedSpeechPlayer::tickLoop(QPointer<AlignedSpeechPlayer> player, Clock *clock,
                                                CancellationToken token)
{
    while (true) {
        try {
            co_await clock->sleep(tickInterval, token);
        } catch (const OperationCancelled &) {
            co_return;
        }
        // Checked again after the sleep, so that a loop cancelled by stop() takes no further step
        // even if its sleep ended normally.
        if (!player || token.isCancelled())
            co_return;
        player->tickStep();
    }
}

void AlignedSpeechPlayer::tickStep()
{
    if (!m_player)
        return;
    // Adds up nominal ticks, not measured time: at 33 ms each, the limit of 5000 ms is reached on
    // tick 152 (5016 ms).
    if (m_waitedToStart) {
        *m_waitedToStart += tickInterval;
        if (*m_waitedToStart >= startLimit && m_text) {
            fail(*m_text, playbackFailure());
            return;
        }
    }
    const qint64 position = m_player->positionMs();
    if (m_stopAtMs && position >= *m_stopAtMs) {
        stop();
        return;
    }
    std::optional<TextRange> word;
    if (const auto index = SpeakTimeline::wordIndex(position, m_words))
        word = m_words.at(*index).range();
    setRange(word);
    setPhraseIndex(PhraseAligner::index(position, m_phrases));
}

void AlignedSpeechPlayer::playPhrase(qsizetype index)
{
    if (!m_phrasesText || m_phrasesText->isEmpty() || index < 0 || index >= m_phrases.size())
        return;
    // Copied because speak() below rewrites the phrases and their text.
    const QString text = *m_phrasesText;
    const AlignedPhrase phrase = m_phrases.at(index);
    stop();
    setText(text);
    // Highlights the phrase at once, without waiting for the first tick.
    setPhraseIndex(index);
    ++m_request;
    if (m_audio && m_audio->text == text && m_audioOut) {
        if (Track track{m_audioOut->open(m_audio->audio).release()}) {
            track->seekMs(phrase.startMs);
            // Must follow stop(), which clears it. A phrase ending at 1800 ms plays until the
            // first tick at or past 1920 ms.
            m_stopAtMs = phrase.endMs + phraseTailMs;
            startPlaying(std::move(track), m_audio->words);
            return;
        }
    }
    // Without matching audio, or when it can't be opened, the whole text is requested and spoken
    // from its start.
    speak(text, SpokenLanguage::en);
}

bool AlignedSpeechPlayer::hasMeanings(const QString &text) const
{
    if (m_phrasesText != text)
        return false;
    return std::any_of(m_phrases.cbegin(), m_phrases.cend(), [](const AlignedPhrase &p) { return p.tr.has_value(); });
}
