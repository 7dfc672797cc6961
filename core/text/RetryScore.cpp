/*
 * Scores a second attempt by diffing both the original and the attempt against the same corrected
 * text. Added words are recorded as positions in that text, so the results of the two diffs can be
 * compared directly. The original's runs define the corrections, and the attempt's positions tell
 * which of their words are still lacking.
 */
#include "core/text/RetryScore.h"

#include "core/text/WordDiff.h"

#include <QSet>

namespace {

// Runs of added words as positions in the corrected text. A kept word ends a run; a
// removed word neither ends it nor takes a position, so a replacement and an insertion
// right after it form one correction.
QList<QList<qsizetype>> correctionRuns(const QList<WordDiff::Token> &tokens)
{
    QList<QList<qsizetype>> runs;
    QList<qsizetype> run;
    qsizetype position = 0;
    for (const WordDiff::Token &token : tokens) {
        switch (token.kind) {
        case WordDiff::Kind::same:
            if (!run.isEmpty()) {
                runs.append(run);
                run.clear();
            }
            ++position;
            break;
        case WordDiff::Kind::added:
            run.append(position);
            ++position;
            break;
        case WordDiff::Kind::removed:
            break;
        }
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

} // namespace

RetryScore RetryScore::score(const QString &original, const QString &attempt, const QString &corrected)
{
    const QList<QList<qsizetype>> runs = correctionRuns(WordDiff::diff(original, corrected));
    QSet<qsizetype> lacking;
    for (const QList<qsizetype> &run : correctionRuns(WordDiff::diff(attempt, corrected))) {
        for (const qsizetype position : run)
            lacking.insert(position);
    }
    const QStringList correctedWords = WordDiff::words(corrected);
    RetryScore result;
    result.total = runs.size();
    for (const QList<qsizetype> &run : runs) {
        QStringList lacked;
        for (const qsizetype position : run) {
            if (lacking.contains(position))
                lacked.append(correctedWords.at(position));
        }
        if (!lacked.isEmpty())
            result.missed.append(lacked.join(QLatin1Char(' ')));
    }
    result.right = result.total - result.missed.size();
    return result;
}

QString RetryScore::line() const
{
    // No added words means no corrections to count, as when the correction only deletes words.
    if (total == 0)
        return QStringLiteral("Right");
    if (right == total)
        return total == 1 ? QStringLiteral("Right") : QStringLiteral("All %1 right").arg(total);
    // The three-string arg() fills all places in one pass, so a "%1" inside a missed word stays as
    // text.
    return QStringLiteral("%1 of %2 right, missed: %3")
        .arg(QString::number(right), QString::number(total), missed.join(QStringLiteral(", ")));
}
