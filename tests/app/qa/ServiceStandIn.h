#pragma once

#include "tests/support/LoopbackHttpServer.h"

#include <QByteArray>

// The service as the bench and the panel modes meet it, on loopback: a health probe, a
// transcription that hears a fixed sentence, and a correction that streams a word, waits
// a little and then sends its result.
namespace ServiceStandIn {

inline const QByteArray heardSentence = "i goed home yesterday";

inline QByteArray sse(const QByteArray &name, const QByteArray &data)
{
    return "event: " + name + "\ndata: " + data + "\n\n";
}

struct Options
{
    // The transcription's reply carries the server's own time ("ms").
    bool transcriptHasMs = true;
    // The status of the transcription's reply.
    int transcribeStatus = 200;
    // The correction ends in an error event instead of a result.
    bool correctionFails = false;
};

inline void serve(LoopbackHttpServer &server, Options options = {})
{
    using Answer = LoopbackHttpServer::Answer;
    server.setHandler([options](const LoopbackHttpServer::Request &request) {
        if (request.path == "/health")
            return Answer::json(200, R"({"ok":true})");
        if (request.path == "/transcribe") {
            if (options.transcribeStatus != 200)
                return Answer::json(options.transcribeStatus, R"({"error":"bad_audio","message":"cannot hear it"})");
            const QByteArray ms = options.transcriptHasMs ? R"(,"ms":40)" : "";
            return Answer::json(200, R"({"text":")" + heardSentence + R"(","lang":"en")" + ms + "}");
        }
        if (request.path == "/correct") {
            if (options.correctionFails)
                return Answer::events().write(sse("error", R"({"error":"quota","message":"Too much"})"));
            return Answer::events()
                .write(sse("delta", R"({"text":"I went"})"))
                .pause(std::chrono::milliseconds(30))
                .write(sse("delta", R"({"text":" home"})")
                       + sse("result", R"({"corrected":"I went home yesterday","mistake":{"wrong":"goed","fix":"went"}})")
                       + sse("done", R"({"ms":60,"ttft_ms":10,"run_id":"bench-run"})"));
        }
        return Answer::status(404, "no such path");
    });
}

// A small WAV file: a short mono silence, enough for the service to take as audio.
inline QByteArray silentWav()
{
    const quint32 sampleRate = 8000;
    const quint32 samples = 800;
    const quint32 dataBytes = samples * 2;
    QByteArray wav;
    auto put32 = [&wav](quint32 v) { for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xff)); };
    auto put16 = [&wav](quint16 v) { wav.append(char(v & 0xff)); wav.append(char(v >> 8)); };
    wav.append("RIFF");
    put32(36 + dataBytes);
    wav.append("WAVEfmt ");
    put32(16);
    put16(1);               // PCM
    put16(1);               // mono
    put32(sampleRate);
    put32(sampleRate * 2);  // bytes per second
    put16(2);               // block align
    put16(16);              // bits per sample
    wav.append("data");
    put32(dataBytes);
    wav.append(QByteArray(int(dataBytes), '\0'));
    return wav;
}

} // namespace ServiceStandIn
