#include "app/speech/QtSpeechAudio.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>

#include <optional>

namespace {

class QtSpeechTrack final : public SpeechTrack
{
public:
    explicit QtSpeechTrack(const QByteArray &data)
    {
        m_buffer.setData(data);
        m_buffer.open(QIODevice::ReadOnly);
        m_player.setAudioOutput(&m_output);
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this] { fail(); });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            switch (status) {
            case QMediaPlayer::InvalidMedia:
                fail();
                break;
            case QMediaPlayer::EndOfMedia:
                if (!m_done) {
                    m_done = true;
                    Q_EMIT finished();
                }
                break;
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferedMedia:
                applySeek();
                break;
            default:
                break;
            }
        });
        m_player.setSourceDevice(&m_buffer);
    }

    ~QtSpeechTrack() override
    {
        m_player.stop();
    }

    qint64 positionMs() const override { return m_pendingSeek.value_or(m_player.position()); }
    void seekMs(qint64 position) override
    {
        m_pendingSeek = position;
        applySeek();
    }
    void play() override
    {
        // Without any audio output the backend neither plays nor reports an error: fail
        // clearly (on a later turn, like the backend's own errors) instead of waiting.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
            return;
        }
        m_player.play();
    }
    void stop() override { m_player.stop(); }

private:
    void applySeek()
    {
        if (!m_pendingSeek || !m_player.isSeekable())
            return;
        m_player.setPosition(*m_pendingSeek);
        m_pendingSeek.reset();
    }
    void fail()
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT failed();
    }

    QBuffer m_buffer;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    std::optional<qint64> m_pendingSeek;
    bool m_done = false;
};

} // namespace

std::unique_ptr<SpeechTrack> QtSpeechAudio::open(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    return std::make_unique<QtSpeechTrack>(data);
}

bool QtSpeechAudio::hasOutput() const
{
    return !QMediaDevices::audioOutputs().isEmpty();
}
