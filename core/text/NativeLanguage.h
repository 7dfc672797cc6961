#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Vocabulary.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

// The user's first language: the language explanations, translations and native speech
// are asked for in, and whose code every request carries.
//
// Two names differ from the usual spelling because C++ reserves or already uses them:
// the short label is `shortCode()` (`short` is a keyword), and the identity getter is
// `code()`/`rawValue()` only, since `id` is the Indonesian case.
class FEXLOCORE_EXPORT NativeLanguage
{
public:
    enum Value : quint8 { tr, es, ptBR, de, fr, ar, hi, id, ja, ko, zh, ru, vi, zhTW };

    constexpr NativeLanguage(Value value) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    // The 14 languages in display order, `tr` first and `zhTW` last.
    static const QList<NativeLanguage> &allCases();
    // The language whose code is exactly `rawValue` (case-sensitive, untrimmed).
    static std::optional<NativeLanguage> fromRawValue(const QString &rawValue);

    // The code sent to the service, such as "tr" or "pt-BR".
    QString code() const;
    QString rawValue() const { return code(); }
    // The upper-cased code, "PT" for pt-BR and "ZH" for zh-TW.
    QString shortCode() const;
    QString englishName() const;
    QString nativeName() const;
    // Lower-case two-letter country of the language's flag.
    QString country() const;
    // The country's flag as two regional-indicator symbols.
    QString flag() const;
    QLocale speechLocale() const;

    // The country whose flag stands for English.
    static QString englishCountry();
    static constexpr Value legacyDefault = tr;

    // The process-wide choice of the user: `tr` until the application sets it. Written on
    // the main thread, read by request builders on any thread.
    static NativeLanguage current();
    static void setCurrent(NativeLanguage language);

    // The first supported language among BCP 47 style tags (en-US, zh-Hant-TW, pt_BR);
    // English and unsupported tags are passed over.
    static std::optional<NativeLanguage> from(const QStringList &preferredLanguages);
    // `from` applied to the system's preferred languages as they are now.
    static std::optional<NativeLanguage> deviceGuess();
    // The explanation language of a first run: native when a language was guessed.
    static ExplainLanguage firstRunExplain(std::optional<NativeLanguage> deviceGuess);

    QJsonValue toJson() const;
    // Throws DecodingError unless `json` is a string holding one of the 14 codes.
    static NativeLanguage fromJson(const QJsonValue &json);

private:
    Value m_value;
};

inline size_t qHash(NativeLanguage language, size_t seed = 0) noexcept
{
    return qHash(language.code(), seed);
}
