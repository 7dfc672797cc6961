#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

// One piece of received audio, ready to play. Main thread only.
class SpeechTrack : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~SpeechTrack() override = default;

    // The playback position in ms.
    virtual qint64 positionMs() const = 0;
    // Where playback starts (before play()) or continues.
    virtual void seekMs(qint64 position) = 0;
    virtual void play() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The audio has loaded and plays (once, after play()).
    void started();
    // Played to its end.
    void finished();
    // The audio could not be decoded or played.
    void failed();
};

// Makes tracks from audio data: the real audio output in the program, a scripted one in
// tests.
class SpeechAudio
{
public:
    virtual ~SpeechAudio() = default;
    // Nothing when no track can be made from `data` at all.
    virtual std::unique_ptr<SpeechTrack> open(const QByteArray &data) = 0;
    // Whether there is a sound output to play on (asked when a track fails).
    virtual bool hasOutput() const { return true; }
};
