#pragma once

#include "core/FexloCoreExport.h"
#include "core/system/Calendar.h"
#include "core/text/WordDiff.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// Short texts for a compact presentation of a check.
namespace PhoneText {

// One change of a word difference.
struct FEXLOCORE_EXPORT Change
{
    // The removed words, joined with one space; empty for a pure insertion.
    QString from;
    // The added words, joined with one space; empty for a pure deletion.
    QString to;

    // "go → went", "+ the", "− very".
    QString line() const;

    bool operator==(const Change &other) const = default;
};

// One change per run of removed and added words between unchanged ones.
FEXLOCORE_EXPORT QList<Change> changes(const QList<WordDiff::Token> &tokens);
// The changes without the first one that belongs to the main explained mistake.
FEXLOCORE_EXPORT QList<Change> smallFixes(const QList<WordDiff::Token> &tokens, const std::optional<QString> &mainWrong,
                                          const std::optional<QString> &mainFix);
// The first word, then "___" for every further word: "I ___ ___ ___".
FEXLOCORE_EXPORT QString firstWordHint(const QString &sentence);
// "2 of 3 · from your Mail message, yesterday".
FEXLOCORE_EXPORT QString drillContext(qint64 index, qint64 of, const std::optional<QString> &sourceApp,
                                      const std::optional<QDateTime> &date, const QDateTime &now,
                                      const Calendar &calendar);

} // namespace PhoneText
