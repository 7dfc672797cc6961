#pragma once

#include "app/speech/SpeechAudio.h"

// Plays audio from memory through Qt Multimedia (GStreamer on Debian) on the default
// audio output.
class QtSpeechAudio final : public SpeechAudio
{
public:
    std::unique_ptr<SpeechTrack> open(const QByteArray &data) override;
    bool hasOutput() const override;
};
