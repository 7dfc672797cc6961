/*
 * Works out when a card comes back and whether a typed answer counts. A grade first becomes a
 * number of days in nextInterval, then review turns that into the start of a later day, so the
 * hour of the review normally does not matter. Answers are compared as lowercased words, with
 * punctuation other than apostrophes treated as spaces.
 */
#include "core/learning/DrillScheduler.h"

#include "core/learning/DayMath.h"
#include "core/text/Unicode.h"

#include <cmath>

namespace {

// Nearest whole number of days, halves away from zero, never above the cap. Capping
// before rounding gives the same result and keeps the conversion in range.
qint64 cappedNearest(double days)
{
    return std::llround(std::min(days, static_cast<double>(DrillScheduler::maxIntervalDays)));
}

QString normalizedAnswer(const QString &text)
{
    QString lowered = Unicode::lowercased(text);
    // A typographic apostrophe becomes the plain one, so both spellings of "don't" match.
    lowered.replace(QChar(0x2019), QLatin1Char('\''));
    QString mapped;
    mapped.reserve(lowered.size());
    for (const char32_t c : lowered.toUcs4()) {
        if (c == U'\'' || Unicode::isLetter(c) || Unicode::isDecimalDigit(c))
            mapped.append(QString::fromUcs4(&c, 1));
        else
            mapped.append(QLatin1Char(' '));
    }
    // Canonically equivalent spellings must compare equal: compare composed forms.
    return Unicode::nfc(mapped.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' ')));
}

bool containsWords(const QString &normalizedText, const QString &phrase)
{
    const QString words = normalizedAnswer(phrase);
    if (words.isEmpty())
        return false;
    const QString space(QLatin1Char(' '));
    // The added spaces make only whole words match: "go" is not found in "going".
    return (space + normalizedText + space).contains(space + words + space);
}

} // namespace

ReviewCard DrillScheduler::newCard(const QDateTime &now, const Calendar &calendar)
{
    return ReviewCard(startEase, 0, 0, 0, DayMath::startOfDayAfter(now, 1, calendar));
}

qint64 DrillScheduler::nextInterval(const ReviewCard &card, Grade grade)
{
    // relapse sets the interval to 0 but keeps reps, and 0 times the ease would stay 0. Counting
    // it as 1 lets a relapsed card with reps 3 and ease 2.3 move on to 2 days.
    const double base = static_cast<double>(std::max<qint64>(card.intervalDays, 1));
    const auto good = [&]() -> qint64 {
        if (card.reps == 0)
            return 1;
        if (card.reps == 1)
            return 4;
        return cappedNearest(base * card.ease);
    };
    switch (grade) {
    case Grade::again:
        return 1;
    case Grade::good:
        return std::min(good(), maxIntervalDays);
    case Grade::easy: {
        const qint64 g = std::min(good(), maxIntervalDays);
        // Below the cap, easy is at least one day beyond good. With reps 1, interval 1 and ease
        // 2.5, good gives 4 and this product rounds to 3, so the result is 5. At 180 days both
        // grades give 180.
        const qint64 e = card.reps == 0 ? 4 : cappedNearest(base * card.ease * 1.3);
        return std::min(std::max(g + 1, e), maxIntervalDays);
    }
    }
    return 1;
}

ReviewCard DrillScheduler::review(const ReviewCard &card, Grade grade, const QDateTime &now, const Calendar &calendar)
{
    // Uses the card as it was before the grade, so the ease gained from easy first counts at the
    // next review.
    const qint64 interval = nextInterval(card, grade);
    ReviewCard next = card;
    switch (grade) {
    case Grade::again:
        next.lapses += 1;
        next.reps = 0;
        next.ease = std::max(card.ease - 0.2, minEase);
        break;
    case Grade::good:
        next.reps += 1;
        break;
    case Grade::easy:
        next.reps += 1;
        next.ease = card.ease + 0.15;
        break;
    }
    next.intervalDays = interval;
    // Counted from today, not from the old due date: a late review keeps its interval.
    next.due = DayMath::startOfDayAfter(now, interval, calendar);
    return next;
}

ReviewCard DrillScheduler::relapse(const ReviewCard &card, const QDateTime &now, const Calendar &calendar)
{
    ReviewCard next = card;
    next.lapses += 1;
    next.intervalDays = 0;
    next.ease = std::max(card.ease - 0.2, minEase);
    next.due = DayMath::startOfDayAfter(now, 1, calendar);
    return next;
}

QMap<Grade, qint64> DrillScheduler::preview(const ReviewCard &card)
{
    return {
        {Grade::again, 1},
        {Grade::good, nextInterval(card, Grade::good)},
        {Grade::easy, nextInterval(card, Grade::easy)},
    };
}

QString DrillScheduler::intervalLabel(qint64 days)
{
    if (days < 2)
        return QStringLiteral("tomorrow");
    if (days < 30)
        return QStringLiteral("in %1 days").arg(days);
    // 45 days is 1.5 months and rounds up to 2.
    const qint64 months = std::llround(static_cast<double>(days) / 30.0);
    return QStringLiteral("in %1 mo").arg(months);
}

bool DrillScheduler::isCorrect(const QString &answer, const QString &corrected, const QString &wrong,
                               const QString &fix)
{
    const QString normalized = normalizedAnswer(answer);
    if (normalized == normalizedAnswer(corrected))
        return true;
    // An empty phrase is never found: an empty fix leaves only the full match above, and an empty
    // wrong rules nothing out.
    return containsWords(normalized, fix) && !containsWords(normalized, wrong);
}
