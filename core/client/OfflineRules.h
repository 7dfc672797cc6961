#pragma once

#include "core/FexloCoreExport.h"
#include "core/models/CorrectRequest.h"
#include "core/models/CorrectionResult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The offline client's built-in answers: eleven regular-expression rules for English
// text and twelve Turkish phrases for text typed in Turkish. Pure functions over constant
// tables; any thread may call them.
namespace OfflineRules {

// One rule: a case-insensitive ICU regular expression and its replacement template
// ("$n" inserts the n-th group).
struct FEXLOCORE_EXPORT Rule
{
    QString pattern;
    QString replacement; // the template
    QString category;
    QString tr;
    QString en;
    // `requires`: an expression that must also occur somewhere in the text.
    std::optional<QString> requiresPattern;
    // The template when the first group is "you", "we" or "they" (any case), for the one
    // rule whose template conjugates "be".
    std::optional<QString> replacementAfterYouWeThey;
};

struct FEXLOCORE_EXPORT Phrase
{
    QStringList turkish; // folded wordings
    QString english;
    bool isChunk = false;
    QString tr;
    QString en;
};

// Built once, on first use.
FEXLOCORE_EXPORT const QList<Rule> &rules();
FEXLOCORE_EXPORT const QList<Phrase> &phrases();

inline const QString sayNudge = QStringLiteral("Next time, try the first words in English.");

// The canned answer to a request; only its text is read, with NativeLanguage::current()
// deciding whether Turkish explanations are given.
FEXLOCORE_EXPORT CorrectionResult respond(const CorrectRequest &request);

// The passes that `respond` chooses between by input mode.
FEXLOCORE_EXPORT CorrectionResult rulePass(const QString &text);
FEXLOCORE_EXPORT CorrectionResult sayPass(const QString &text);
// The phrases whose wordings occur in the folded text, in table order.
FEXLOCORE_EXPORT QList<Phrase> findPhrases(const QString &text);

} // namespace OfflineRules
