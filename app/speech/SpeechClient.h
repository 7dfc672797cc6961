#pragma once

#include "core/speech/SpeakResult.h"
#include "core/speech/SpokenLanguage.h"
#include "core/speech/SpokenWord.h"
#include "core/system/Cancellation.h"

#include <QCoro/QCoroTask>

#include <memory>

class FexloAPI;
class LiveAPIClient;

// The two service calls of reading aloud: the audio with its word timing, and the
// phrases with their meanings. Both throw APIError or OperationCancelled.
class SpeechClient
{
public:
    virtual ~SpeechClient() = default;
    virtual QCoro::Task<SpeakResult> speak(QString text, SpokenLanguage lang, CancellationToken cancel) = 0;
    virtual QCoro::Task<QList<ServerPhrase>> align(QString text, CancellationToken cancel) = 0;

    // The live service's calls; nothing when `client` is not the live client.
    static std::shared_ptr<SpeechClient> live(std::shared_ptr<FexloAPI> client);
};
