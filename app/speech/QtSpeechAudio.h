#pragma once

#include "app/speech/SpeechAudio.h"

// Plays audio through Qt Multimedia (GStreamer on Debian) on the default audio output.
// GStreamer's Qt backend never starts a track given as a memory device while a sound
// server is running, so each voice is played from a private temporary file (0600, in
// the temporary folder) that goes when its track is done: played, stopped, failed or
// dropped.
class QtSpeechAudio final : public SpeechAudio
{
public:
    std::unique_ptr<SpeechTrack> open(const QByteArray &data) override;
    bool hasOutput() const override;
};
