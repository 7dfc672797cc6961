#pragma once

#include "core/FexloCoreExport.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

class NativeLanguage;

// The small shared vocabulary of a correction. Each type wraps a plain enum so that its
// cases read as `Level::b2` and work in switches, while the raw values, labels and the
// JSON form live with the type.

// The learner's level.
class FEXLOCORE_EXPORT Level
{
public:
    enum Value : quint8 { a1, a2, b1, b2, c1 };

    constexpr Level(Value value) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    static const QList<Level> &allCases();
    // Exactly one of "A1" ... "C1" (case-sensitive, untrimmed); nothing otherwise.
    static std::optional<Level> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString label() const;

    QJsonValue toJson() const;
    // Throws DecodingError unless `json` is a string holding one of the raw values.
    static Level fromJson(const QJsonValue &json);

private:
    Value m_value;
};

// The language in which mistakes and phrases are explained. `native` always has the raw
// value "tr"; the request names the actual native language separately.
class FEXLOCORE_EXPORT ExplainLanguage
{
public:
    enum Value : quint8 { native, en };

    constexpr ExplainLanguage(Value value) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    static const QList<ExplainLanguage> &allCases();
    static std::optional<ExplainLanguage> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The name to show for this choice: "Simple English", or the native language's own name.
    QString label(NativeLanguage language) const;
    ExplainLanguage toggled() const;

    QJsonValue toJson() const;
    static ExplainLanguage fromJson(const QJsonValue &json);

private:
    Value m_value;
};

// What kind of text the user gave.
class FEXLOCORE_EXPORT InputMode
{
public:
    enum Value : quint8 { check, say, mixed };

    constexpr InputMode(Value value) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    static std::optional<InputMode> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    bool isEnglishFirst() const { return m_value != say; }

    QJsonValue toJson() const;
    static InputMode fromJson(const QJsonValue &json);

private:
    Value m_value;
};

inline size_t qHash(Level value, size_t seed = 0) noexcept { return qHash(value.rawValue(), seed); }
inline size_t qHash(ExplainLanguage value, size_t seed = 0) noexcept { return qHash(value.rawValue(), seed); }
inline size_t qHash(InputMode value, size_t seed = 0) noexcept { return qHash(value.rawValue(), seed); }
