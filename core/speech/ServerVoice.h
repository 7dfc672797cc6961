#pragma once

#include "core/FexloCoreExport.h"
#include "core/client/LiveAPIClient.h"
#include "core/speech/SpokenLanguage.h"
#include "core/system/Cancellation.h"
#include "core/system/Clock.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

// Anything that turns recorded audio into text.
class FEXLOCORE_EXPORT SpeechToText
{
public:
    virtual ~SpeechToText();
    virtual QCoro::Task<QString> transcribe(QByteArray audio, std::optional<SpokenLanguage> language,
                                            CancellationToken cancel) = 0;
};

// The live service as a transcriber.
class FEXLOCORE_EXPORT LiveSpeechToText final : public SpeechToText
{
public:
    explicit LiveSpeechToText(LiveAPIClient &client)
        : m_client(client)
    {
    }
    QCoro::Task<QString> transcribe(QByteArray audio, std::optional<SpokenLanguage> language,
                                    CancellationToken cancel) override;

private:
    LiveAPIClient &m_client;
};

// The server's transcript, or word to use the device's own transcript with a line to show.
class FEXLOCORE_EXPORT ServerVoiceOutcome
{
public:
    enum class Kind { text, fallback };

    // Trimmed, never empty.
    static ServerVoiceOutcome text(const QString &transcript) { return ServerVoiceOutcome(Kind::text, transcript); }
    static ServerVoiceOutcome fallback(const QString &line) { return ServerVoiceOutcome(Kind::fallback, line); }

    Kind kind() const { return m_kind; }
    // The transcript, or the line to show.
    QString value() const { return m_value; }

    bool operator==(const ServerVoiceOutcome &other) const = default;

private:
    ServerVoiceOutcome(Kind kind, QString value)
        : m_kind(kind)
        , m_value(std::move(value))
    {
    }
    Kind m_kind;
    QString m_value;
};

namespace ServerVoice {

// The limit on a whole call, retries and pauses included.
inline constexpr auto timeout = std::chrono::seconds(25);
FEXLOCORE_EXPORT QString fallbackLine();
FEXLOCORE_EXPORT QString heardNothingLine();

// One server transcription under `limit`; never throws. A busy server (503 "stt_busy",
// "stt_unavailable" or "http_503") gets one more try a second later; every other failure,
// the limit and the caller's cancellation give the fallback line. Returns only after the
// transcription and the timer have both ended.
FEXLOCORE_EXPORT QCoro::Task<ServerVoiceOutcome> transcribe(QByteArray audio, std::optional<SpokenLanguage> language,
                                                            SpeechToText &via, std::chrono::milliseconds limit,
                                                            Clock &clock = Clock::system(),
                                                            CancellationToken cancel = {});

} // namespace ServerVoice
