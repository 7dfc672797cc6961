#pragma once

#include "core/FexloCoreExport.h"
#include "core/text/NativeLanguage.h"

#include <QHashFunctions>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

// The language of spoken input: English, or `tr`, which stands for the user's native
// language (whichever of the fourteen that is) in guess() and speechLocale().
class FEXLOCORE_EXPORT SpokenLanguage
{
public:
    enum Value : quint8 { en, tr };

    constexpr SpokenLanguage(Value value) noexcept : m_value(value) { }
    constexpr operator Value() const noexcept { return m_value; }

    // en, tr.
    static const QList<SpokenLanguage> &allCases();
    // Exactly "en-US" or "tr-TR" (case-sensitive).
    static std::optional<SpokenLanguage> fromRawValue(const QString &rawValue);

    // "en-US" or "tr-TR"; also the identity.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The code on the wire: "en" or "tr".
    QString apiCode() const;
    QLocale locale() const;
    QString label() const;
    QString holdHint() const;

    // The language `text` was most likely spoken in, for a user with `native` as first
    // language.
    static SpokenLanguage guess(const QString &text, NativeLanguage native);
    // The locale to recognise this language with: the native language's speech locale
    // for `tr`, en-US for `en`.
    QLocale speechLocale(NativeLanguage native) const;

private:
    Value m_value;
};

inline size_t qHash(SpokenLanguage language, size_t seed = 0) noexcept
{
    return qHash(int(SpokenLanguage::Value(language)), seed);
}
