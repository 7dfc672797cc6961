/*
 * Adapts the live API client to the SpeechClient interface. live() casts the general client and
 * wraps it; speak() and align() then pass the shared pointer by value to a static coroutine, which
 * awaits the matching LiveSpeech call.
 */
#include "app/speech/SpeechClient.h"

#include "core/client/LiveAPIClient.h"
#include "core/speech/LiveSpeech.h"

namespace {

class LiveSpeechClient final : public SpeechClient
{
public:
    explicit LiveSpeechClient(std::shared_ptr<LiveAPIClient> client)
        : m_client(std::move(client))
    {
    }

    // The client is held by each call, so it outlives a request whose caller went.
    QCoro::Task<SpeakResult> speak(QString text, SpokenLanguage lang, CancellationToken cancel) override
    {
        return call(m_client, std::move(text), lang, std::move(cancel));
    }
    QCoro::Task<QList<ServerPhrase>> align(QString text, CancellationToken cancel) override
    {
        return phrases(m_client, std::move(text), std::move(cancel));
    }

private:
    // Static, with its parameters by value: the coroutine's frame keeps its own copies and refers
    // to nothing in the LiveSpeechClient, which may be gone before the answer comes.
    static QCoro::Task<SpeakResult> call(std::shared_ptr<LiveAPIClient> client, QString text, SpokenLanguage lang,
                                         CancellationToken cancel)
    {
        // LiveSpeech gets a plain reference, which stays valid because this frame holds the shared
        // pointer until the await is over.
        auto speaking = LiveSpeech::speak(*client, std::move(text), lang, cancel);
        co_return co_await std::move(speaking);
    }
    static QCoro::Task<QList<ServerPhrase>> phrases(std::shared_ptr<LiveAPIClient> client, QString text,
                                                    CancellationToken cancel)
    {
        auto aligning = LiveSpeech::align(*client, std::move(text), cancel);
        co_return co_await std::move(aligning);
    }

    std::shared_ptr<LiveAPIClient> m_client;
};

} // namespace

std::shared_ptr<SpeechClient> SpeechClient::live(std::shared_ptr<FexloAPI> client)
{
    // A null client ends as null too, like one of another kind.
    auto live = std::dynamic_pointer_cast<LiveAPIClient>(std::move(client));
    if (!live)
        return nullptr;
    return std::make_shared<LiveSpeechClient>(std::move(live));
}
