#pragma once

#include "core/FexloCoreExport.h"
#include "core/speech/SpokenWord.h"

#include <QByteArray>
#include <QList>

// The answer of one speech request: the audio to play and the timing of its words.
class FEXLOCORE_EXPORT SpeakResult
{
public:
    SpeakResult(QByteArray audio, QList<SpokenWord> words, qint64 durationMs, bool cached, QList<ServerPhrase> phrases = {})
        : m_audio(std::move(audio))
        , m_words(std::move(words))
        , m_durationMs(durationMs)
        , m_cached(cached)
        , m_phrases(std::move(phrases))
    {
    }

    // Never empty.
    const QByteArray &audio() const { return m_audio; }
    // In the service's order; only words whose offsets fit the text that was sent.
    const QList<SpokenWord> &words() const { return m_words; }
    // As the service reports it; 0 when it reports none.
    qint64 durationMs() const { return m_durationMs; }
    bool cached() const { return m_cached; }
    const QList<ServerPhrase> &phrases() const { return m_phrases; }
    void setPhrases(QList<ServerPhrase> phrases) { m_phrases = std::move(phrases); }

private:
    QByteArray m_audio;
    QList<SpokenWord> m_words;
    qint64 m_durationMs;
    bool m_cached;
    QList<ServerPhrase> m_phrases;
};
