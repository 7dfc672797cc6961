#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/Chunk.h"
#include "core/models/Mistake.h"
#include "core/models/Vocabulary.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The complete answer to one correction. The service sends it in several shapes, so
// decoding is lenient: alternative names, wrong types counted as missing, malformed
// entries dropped. Only an answer that is not a JSON object fails. It is never encoded.
struct FEXLOCORE_EXPORT CorrectionResult
{
    class FEXLOCORE_EXPORT Status
    {
    public:
        enum Value : quint8 { ok, nudge, unclear };

        constexpr Status(Value value) noexcept : m_value(value) { }
        constexpr operator Value() const noexcept { return m_value; }

        static std::optional<Status> fromRawValue(const QString &rawValue);
        QString rawValue() const;

    private:
        Value m_value;
    };

    // One alternative sentence ("Did you mean…?").
    struct FEXLOCORE_EXPORT Alternative
    {
        // A short label or meaning of the choice; may be empty.
        QString label;
        QString sentence;
        std::optional<QString> meaningTR;

        Alternative(QString label, QString sentence, std::optional<QString> meaningTR = std::nullopt);
        friend FEXLOCORE_EXPORT bool operator==(const Alternative &a, const Alternative &b);
    };

    // A further change beyond the explained mistake.
    struct FEXLOCORE_EXPORT OtherFix
    {
        QString wrong;
        QString fix;
        // Category key, "other" when the answer gives none.
        QString category;

        OtherFix(QString wrong, QString fix, QString category);
        friend FEXLOCORE_EXPORT bool operator==(const OtherFix &a, const OtherFix &b);
    };

    // The most alternatives an answer keeps.
    static constexpr int maxAlternatives = 2;

    Status status;
    InputMode mode;
    QString corrected;
    std::optional<Mistake> mistake;
    std::optional<Chunk> chunk;
    QStringList filledWords;
    // A short coaching hint shown with the answer.
    std::optional<QString> nudge;
    QList<OtherFix> otherFixes;
    QList<Alternative> didYouMean;
    // The meaning of the text in the native language.
    std::optional<QString> meaningTR;

    // Built by the offline client and the application: no other fixes, alternatives or meaning.
    CorrectionResult(Status status, InputMode mode, QString corrected, std::optional<Mistake> mistake,
                     std::optional<Chunk> chunk, QStringList filledWords, std::optional<QString> nudge);

    // Lenient decode; throws DecodingError only when `json` is not an object.
    static CorrectionResult fromJson(const QJsonValue &json);
    // Parses then decodes; throws DecodingError for bad JSON or a value that is not an object.
    static CorrectionResult decode(const QByteArray &bytes);

    friend FEXLOCORE_EXPORT bool operator==(const CorrectionResult &a, const CorrectionResult &b);
};
