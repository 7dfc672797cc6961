#pragma once

#include "core/FexloCoreExport.h"

#include <QList>
#include <QString>

#include <optional>

// The user's choice of speech recognition, kept as its raw value under "voiceEngine".
class FEXLOCORE_EXPORT VoiceEngine
{
public:
    enum Value : quint8 { device, server };

    constexpr VoiceEngine(Value value) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    // device, server.
    static const QList<VoiceEngine> &allCases();
    // Exactly "device" or "server".
    static std::optional<VoiceEngine> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString label() const;

    // The engine to use: `device` stays; `server` or no choice uses the server while it
    // is reachable, else the device.
    static VoiceEngine resolve(std::optional<VoiceEngine> chosen, bool serverReachable);

private:
    Value m_value;
};
