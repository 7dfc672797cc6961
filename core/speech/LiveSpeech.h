#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/LiveAPIClient.h"
#include "core/speech/SpeakResult.h"
#include "core/speech/SpokenLanguage.h"
#include "core/speech/SpokenWord.h"
#include "core/system/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The speech operations of the live service: reading a text aloud, its phrases and
// transcribing recorded audio. They go through the live client's common request path
// (identity, "native_lang", one retry of a passing failure, APIError).
namespace LiveSpeech {

// The audio of the first 600 characters of `text` with the timing of every word.
// Words whose offsets do not fit the text sent are left out. Throws APIError
// (decoding "speak: no audio" for missing or bad audio) or OperationCancelled.
FEXLOCORE_EXPORT QCoro::Task<SpeakResult> speak(LiveAPIClient &client, QString text, SpokenLanguage lang,
                                                CancellationToken cancel = {});

// The service's phrases of the first 600 characters of `text`.
FEXLOCORE_EXPORT QCoro::Task<QList<ServerPhrase>> align(LiveAPIClient &client, QString text,
                                                        CancellationToken cancel = {});

struct FEXLOCORE_EXPORT Transcript
{
    QString text;
    // The language the server heard.
    std::optional<QString> lang;
    // The server's own processing time.
    std::optional<qint64> serverMs;

    bool operator==(const Transcript &other) const = default;
};

// Uploads recorded audio (as it is) for transcription; without a language the server
// detects it. The text comes back unchanged (not trimmed).
FEXLOCORE_EXPORT QCoro::Task<Transcript> transcribeTimed(LiveAPIClient &client, QByteArray audio,
                                                         std::optional<SpokenLanguage> language,
                                                         CancellationToken cancel = {});

// ---- reply formats, exposed for their tests ----
FEXLOCORE_EXPORT QList<ServerPhrase> decodeAlignResponse(const QByteArray &bytes);
FEXLOCORE_EXPORT Transcript decodeTranscribeResponse(const QByteArray &bytes);
// The multipart body of a transcription request with `boundary`.
FEXLOCORE_EXPORT QByteArray transcribeBody(const QByteArray &boundary, const QByteArray &audio,
                                           std::optional<SpokenLanguage> language);

} // namespace LiveSpeech
