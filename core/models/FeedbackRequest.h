#pragma once

#include "core/FexloCoreExport.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// What the user says about a fix. Travels on the wire and in storage as its raw value.
class FEXLOCORE_EXPORT FeedbackVerdict
{
public:
    enum Value : quint8 { missedMistake, badFix, good, wrongMeaning, pickedAlternative };

    constexpr FeedbackVerdict(Value value) noexcept
        : m_value(value)
    {
    }
    constexpr operator Value() const noexcept { return m_value; }

    // The five verdicts in declaration order.
    static const QList<FeedbackVerdict> &allCases();
    // What the panel offers: missed mistake, bad fix, wrong meaning, good.
    static const QList<FeedbackVerdict> &userChoices();
    // Exactly one of the five raw values (case-sensitive), else nothing.
    static std::optional<FeedbackVerdict> fromRawValue(const QString &rawValue);

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    // The icon's name: a symbol name, or the image asset "IconWrongMeaning".
    QString symbol() const;

private:
    Value m_value;
};

// One report about a correction run, sent to the service and kept by the outbox while it
// cannot be sent. The same JSON object is the request body and the saved form.
struct FEXLOCORE_EXPORT FeedbackRequest
{
    // The "Did you mean" alternative the user picked.
    struct FEXLOCORE_EXPORT Choice
    {
        qint64 index = 0;
        QString label;
        QString sentence;

        Choice(qint64 index, QString label, QString sentence);
        QJsonObject toJson() const;
        // Strict: throws DecodingError.
        static Choice fromJson(const QJsonObject &json);
        friend bool operator==(const Choice &, const Choice &) = default;
    };

    static constexpr int maxNoteLength = 280;

    QString runID;
    FeedbackVerdict verdict;
    std::optional<QString> note;
    std::optional<Choice> choice;

    // Normalises the note: lines joined by one space, spaces and tabs trimmed, nothing
    // when blank, at most `maxNoteLength` user-perceived characters.
    FeedbackRequest(QString runID, FeedbackVerdict verdict, std::optional<QString> note = std::nullopt,
                    std::optional<Choice> choice = std::nullopt);

    // "run_id", "verdict", and "note" / "choice" only when present.
    QJsonObject toJson() const;
    // Requires "run_id" and a known "verdict"; keeps the note as stored. Throws DecodingError.
    static FeedbackRequest fromJson(const QJsonObject &json);

    static std::optional<QString> normalizedNote(const std::optional<QString> &note);

    friend FEXLOCORE_EXPORT bool operator==(const FeedbackRequest &a, const FeedbackRequest &b);
};
