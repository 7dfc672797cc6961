/*
 * Holds the choice between device and server recognition: its stored form, its label and the rule
 * that turns a choice into the engine to use.
 */
#include "core/speech/VoiceEngine.h"

using namespace Qt::StringLiterals;

const QList<VoiceEngine> &VoiceEngine::allCases()
{
    static const QList<VoiceEngine> cases{device, server};
    return cases;
}

std::optional<VoiceEngine> VoiceEngine::fromRawValue(const QString &rawValue)
{
    for (VoiceEngine engine : allCases()) {
        // An unknown or differently cased value matches nothing, and resolve() treats that missing
        // choice like `server`.
        if (engine.rawValue() == rawValue)
            return engine;
    }
    return std::nullopt;
}

QString VoiceEngine::rawValue() const
{
    return m_value == device ? u"device"_s : u"server"_s;
}

QString VoiceEngine::label() const
{
    return m_value == device ? u"On this phone"_s : u"Server (better for your language)"_s;
}

VoiceEngine VoiceEngine::resolve(std::optional<VoiceEngine> chosen, bool serverReachable)
{
    // Tested before reachability, so a reachable server does not override an explicit device
    // choice.
    if (chosen && *chosen == device)
        return device;
    return serverReachable ? server : device;
}
