#pragma once

#include "core/FexloCoreExport.h"
#include "core/speech/VoiceEngine.h"

#include <QString>

#include <chrono>
#include <optional>

// The state of the device's own speech model.
enum class OnDeviceModel { installed, downloading, downloadable, unsupported };

namespace OnDeviceModels {
FEXLOCORE_EXPORT QString rawValue(OnDeviceModel model);
// Exactly one of "installed", "downloading", "downloadable", "unsupported".
FEXLOCORE_EXPORT std::optional<OnDeviceModel> fromRawValue(const QString &rawValue);
} // namespace OnDeviceModels

// Where one voice request goes.
class FEXLOCORE_EXPORT VoiceRoute
{
public:
    enum class Kind { server, onDevice, unavailable };

    // The service transcribes; `liveWords` when the device model can show words live too.
    static VoiceRoute server(bool liveWords) { return VoiceRoute(Kind::server, liveWords); }
    static VoiceRoute onDevice() { return VoiceRoute(Kind::onDevice, false); }
    static VoiceRoute unavailable() { return VoiceRoute(Kind::unavailable, false); }

    Kind kind() const { return m_kind; }
    bool liveWords() const { return m_liveWords; }

    bool operator==(const VoiceRoute &other) const = default;

private:
    VoiceRoute(Kind kind, bool liveWords)
        : m_kind(kind)
        , m_liveWords(liveWords)
    {
    }
    Kind m_kind;
    bool m_liveWords;
};

namespace VoicePlan {

inline constexpr auto downloadWatch = std::chrono::seconds(20);
FEXLOCORE_EXPORT QString unavailableLine();

// The service when reachable (with live words when the model is installed), else the
// device when its model is installed, else nothing. The choice itself does not change
// the route; VoiceEngine::resolve is the rule for the choice alone.
FEXLOCORE_EXPORT VoiceRoute route(std::optional<VoiceEngine> chosen, bool serverReachable, OnDeviceModel model);
FEXLOCORE_EXPORT bool shouldDownload(OnDeviceModel model);
// "Getting offline speech…" without a fraction, else "Getting offline speech · 42%".
FEXLOCORE_EXPORT QString progressLine(std::optional<double> fraction);

} // namespace VoicePlan
