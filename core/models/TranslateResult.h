#pragma once

#include "core/FexloCoreExport.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The service's answer to a translation. Decoded leniently: alternative key names, a
// member of the wrong type counted as missing, defaults instead of failure. Never encoded.
struct FEXLOCORE_EXPORT TranslateResult
{
    class FEXLOCORE_EXPORT Direction
    {
    public:
        enum Value : quint8 { toNative, toEnglish };
        constexpr Direction(Value value) noexcept
            : m_value(value)
        {
        }
        constexpr operator Value() const noexcept { return m_value; }
        // "to_native" or "to_english"; anything else gives nothing.
        static std::optional<Direction> fromRawValue(const QString &rawValue);
        QString rawValue() const;

    private:
        Value m_value;
    };

    struct FEXLOCORE_EXPORT Idiom
    {
        QString phrase;
        QString meaning;

        Idiom(QString phrase, QString meaning);
        // Its identity: two idioms with the same phrase share it.
        QString id() const { return phrase; }
        // Lenient: throws DecodingError only when `json` is not an object.
        static Idiom fromJson(const QJsonValue &json);
        friend bool operator==(const Idiom &, const Idiom &) = default;
    };

    struct FEXLOCORE_EXPORT Chunk
    {
        QString text;
        QString meaning;

        Chunk(QString text, QString meaning);
        // Strict: "text" and "meaning" required. Throws DecodingError.
        static Chunk fromJson(const QJsonObject &json);
        friend bool operator==(const Chunk &, const Chunk &) = default;
    };

    static constexpr int maxIdioms = 3;

    Direction direction = Direction::toNative;
    QString translation;
    std::optional<QString> meaning;
    std::optional<QString> tone;
    std::optional<QString> toneNote;
    // At most three.
    QList<Idiom> idioms;
    std::optional<Chunk> chunk;
    std::optional<QString> nudge;
    std::optional<QString> nativeLang;
    std::optional<QString> sourceLang;
    std::optional<QString> explicitTarget;

    // `targetLang` goes to `explicitTarget`; idioms beyond the third are dropped.
    TranslateResult(QString translation, std::optional<QString> meaning, std::optional<QString> tone,
                    std::optional<QString> toneNote, QList<Idiom> idioms, Direction direction,
                    std::optional<Chunk> chunk = std::nullopt, std::optional<QString> nudge = std::nullopt,
                    std::optional<QString> nativeLang = std::nullopt,
                    std::optional<QString> sourceLang = std::nullopt,
                    std::optional<QString> targetLang = std::nullopt);

    // Lenient decoder; throws DecodingError when `json` is not an object or no translation
    // key holds a string.
    static TranslateResult fromJson(const QJsonValue &json);

    // "en" toward English; else the named target, else the native language.
    std::optional<QString> targetLang() const;
    // The tone, trimmed of spaces and tabs, with its first character upper-cased.
    std::optional<QString> toneLabel() const;

    friend FEXLOCORE_EXPORT bool operator==(const TranslateResult &a, const TranslateResult &b);
};
