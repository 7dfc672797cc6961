/*
 * Builds short English display texts from a word diff, a sentence or the details of a drill.
 * changes() folds diff tokens into pairs of removed and added words, smallFixes() starts from
 * those pairs and drops the one tied to the main mistake, and Change::line() prints a pair.
 * firstWordHint() and drillContext() do not use the diff. No state is kept between calls.
 */
#include "core/text/PhoneText.h"

#include "core/text/Unicode.h"

#include <QLocale>
#include <QTimeZone>

using namespace Qt::StringLiterals;

QString PhoneText::Change::line() const
{
    if (from.isEmpty())
        return u"+ "_s + to;
    if (to.isEmpty())
        return u"− "_s + from;
    return from + u" → "_s + to;
}

QList<PhoneText::Change> PhoneText::changes(const QList<WordDiff::Token> &tokens)
{
    QList<Change> result;
    QStringList removed;
    QStringList added;
    // Ends the current run. Two unchanged words in a row reach it with both lists empty, and the
    // early return keeps an empty Change out of the result.
    const auto close = [&] {
        if (removed.isEmpty() && added.isEmpty())
            return;
        result.append(Change{removed.join(u' '), added.join(u' ')});
        removed.clear();
        added.clear();
    };
    for (const WordDiff::Token &token : tokens) {
        switch (token.kind) {
        case WordDiff::Kind::removed:
            removed.append(token.text);
            break;
        case WordDiff::Kind::added:
            added.append(token.text);
            break;
        case WordDiff::Kind::same:
            close();
            break;
        }
    }
    // A run that reaches the end of the text has no unchanged word after it to close it.
    close();
    return result;
}

QList<PhoneText::Change> PhoneText::smallFixes(const QList<WordDiff::Token> &tokens,
                                               const std::optional<QString> &mainWrong,
                                               const std::optional<QString> &mainFix)
{
    QList<Change> all = changes(tokens);
    if (!mainFix || mainFix->isEmpty())
        return all;
    const QString fix = Unicode::lowercased(*mainFix);
    const QString wrong = Unicode::lowercased(mainWrong.value_or(QString()));
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QString to = Unicode::lowercased(all.at(i).to);
        const QString from = Unicode::lowercased(all.at(i).from);
        // Containment in either direction lets a fix of "went" match a change to "went to" and the
        // reverse. The empty check matters because every string contains the empty one, so a pure
        // deletion would match any fix.
        const bool fixMatches = !to.isEmpty() && (fix.contains(to) || to.contains(fix));
        const bool wrongMatches = !wrong.isEmpty() && !from.isEmpty() && wrong.contains(from);
        if (fixMatches || wrongMatches) {
            all.removeAt(i);
            break;
        }
    }
    return all;
}

QString PhoneText::firstWordHint(const QString &sentence)
{
    const QStringList words = sentence.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return {};
    QString hint = words.first();
    for (qsizetype i = 1; i < words.size(); ++i)
        hint += u" ___"_s;
    return hint;
}

namespace {

// Whole days from `from` to `to` (an unfinished day does not count), in `calendar`.
qint64 wholeDays(const Calendar &calendar, const QDateTime &from, const QDateTime &to)
{
    // Steps one day back towards zero when adding the counted days overshoots `to`. If Monday
    // 18:00 to Wednesday 09:00 counts as 2, Monday plus 2 is Wednesday 18:00, which is too late,
    // so the result is 1.
    qint64 days = calendar.daysBetween(from, to);
    if (days > 0 && calendar.addingDays(from, int(days)) > to)
        --days;
    else if (days < 0 && calendar.addingDays(from, int(days)) < to)
        ++days;
    return days;
}

} // namespace

QString PhoneText::drillContext(qint64 index, qint64 of, const std::optional<QString> &sourceApp,
                                const std::optional<QDateTime> &date, const QDateTime &now, const Calendar &calendar)
{
    QString source = u"from your message"_s;
    if (sourceApp) {
        const QString name = Unicode::trimmed(*sourceApp, &Unicode::isWhitespace);
        if (!name.isEmpty() && !Unicode::lowercased(name).startsWith("seed"_L1))
            source = u"from your "_s + name + u" message"_s;
    }
    QString line = QString::number(index) + u" of "_s + QString::number(of) + u" · "_s + source;
    if (!date)
        return line;
    // Today and yesterday are tested first because both would also pass the six-day test below and
    // get a weekday name instead.
    if (calendar.isSameDay(*date, now))
        return line + u", today"_s;
    if (calendar.isSameDay(*date, calendar.addingDays(now, -1)))
        return line + u", yesterday"_s;
    if (wholeDays(calendar, *date, now) <= 6) {
        const QDateTime local = date->toTimeZone(QTimeZone::systemTimeZone());
        return line + u", "_s + QLocale(QLocale::English, QLocale::UnitedStates).toString(local.date(), u"dddd"_s);
    }
    return line;
}
