/*
 * Writes received audio to a temporary file and plays it with a QMediaPlayer. open() hands the
 * file to a track, whose constructor starts loading it. From then on the player's status signals
 * drive the track: loading applies a waiting seek and allows started(), while the end or an error
 * leads to finished() or failed(), at most one of them per track. An empty m_file marks a track
 * that has been released.
 */
#include "app/speech/QtSpeechAudio.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QDir>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QTemporaryFile>
#include <QUrl>

#include <optional>

namespace {

class QtSpeechTrack final : public SpeechTrack
{
public:
    explicit QtSpeechTrack(std::unique_ptr<QTemporaryFile> file)
        : m_file(std::move(file))
    {
        m_player.setAudioOutput(&m_output);
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this] { fail(); });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            switch (status) {
            case QMediaPlayer::InvalidMedia:
                fail();
                break;
            case QMediaPlayer::EndOfMedia:
                end([this] { Q_EMIT finished(); });
                break;
            // More than one of these can arrive for one track; applySeek() and tellStarted() do
            // nothing when there is nothing left to do.
            case QMediaPlayer::LoadedMedia:
            case QMediaPlayer::BufferingMedia:
            case QMediaPlayer::BufferedMedia:
                m_loaded = true;
                applySeek();
                tellStarted();
                break;
            default:
                break;
            }
        });
        // Set after the connections, so that no status or error of the loading is missed.
        m_player.setSource(QUrl::fromLocalFile(m_file->fileName()));
    }

    ~QtSpeechTrack() override { release(); }

    // A waiting seek counts as the position already: after seekMs(1500) on a track that can't seek
    // yet this gives 1500, not the player's old position.
    qint64 positionMs() const override { return m_pendingSeek.value_or(m_player.position()); }
    void seekMs(qint64 position) override
    {
        // Kept until the player can seek; a later seek replaces one still waiting.
        m_pendingSeek = position;
        applySeek();
    }
    void play() override
    {
        // Without any audio output the backend neither plays nor reports an error: fail
        // clearly (on a later turn, like the backend's own errors) instead of waiting.
        if (!m_file || QMediaDevices::audioOutputs().isEmpty()) {
            QMetaObject::invokeMethod(this, [this] { fail(); }, Qt::QueuedConnection);
            return;
        }
        // Set before the player starts, so that a status change arriving during play() can already
        // tell started().
        m_playing = true;
        m_player.play();
        tellStarted();
    }
    void stop() override { release(); }

private:
    void applySeek()
    {
        if (!m_pendingSeek || !m_player.isSeekable())
            return;
        m_player.setPosition(*m_pendingSeek);
        m_pendingSeek.reset();
    }
    void tellStarted()
    {
        // Loading and play() can come in either order; both call here, and the later one sends the
        // signal.
        if (m_started || !m_playing || !m_loaded)
            return;
        m_started = true;
        Q_EMIT started();
    }
    void fail()
    {
        end([this] { Q_EMIT failed(); });
    }
    // The file goes on a later turn: the backend is still inside its own signal here.
    template<typename Tell>
    void end(Tell tell)
    {
        // One failure can come both as an error and as InvalidMedia; only the first is told.
        if (m_done)
            return;
        m_done = true;
        // Queued before the listeners are told, so nothing of the track is used here after tell().
        QMetaObject::invokeMethod(this, [this] { release(); }, Qt::QueuedConnection);
        tell();
    }
    void release()
    {
        // stop(), the queued call and the destructor can all come here; only the first does the
        // work.
        if (!m_file)
            return;
        m_player.stop();
        // The player lets go of the file before it is deleted.
        m_player.setSource(QUrl());
        m_file.reset();
    }

    std::unique_ptr<QTemporaryFile> m_file;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    std::optional<qint64> m_pendingSeek;
    bool m_playing = false;
    bool m_loaded = false;
    bool m_started = false;
    bool m_done = false;
};

} // namespace

std::unique_ptr<SpeechTrack> QtSpeechAudio::open(const QByteArray &data)
{
    if (data.isEmpty())
        return nullptr;
    // QTemporaryFile creates its file exclusively, with an unguessable name and 0600.
    auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/fexlo-voice-XXXXXX"));
    // A short write counts as failure, and flush() brings out errors of data still buffered. The
    // file is deleted with its object on the way out.
    if (!file->open() || file->write(data) != data.size() || !file->flush())
        return nullptr;
    // Closing leaves the file on disk under its name; it is removed when the QTemporaryFile is
    // destroyed.
    file->close();
    return std::make_unique<QtSpeechTrack>(std::move(file));
}

bool QtSpeechAudio::hasOutput() const
{
    return !QMediaDevices::audioOutputs().isEmpty();
}
