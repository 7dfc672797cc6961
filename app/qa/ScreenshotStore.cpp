/*
 * Fills a store with a made-up history whose dates are worked out from the `now` passed in. The
 * fixed tables hold the texts, and seed() turns them into records in turn: mistakes, phrases, two
 * weeks of bare check events, then the recent checks with their texts. One save at the end stores
 * them together. Nothing looks for earlier samples, so a second call on the same store adds the
 * set again.
 */
#include "app/qa/ScreenshotStore.h"

#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContext.h"

#include <array>
#include <cmath>
#include <memory>

namespace {

// Rows are filled by position, so the field order is part of the table. In each row `wrong` is a
// piece of `original` and `fix` a piece of `corrected`.
struct SampleMistake
{
    const char *original;
    const char *corrected;
    const char *wrong;
    const char *fix;
    const char *category;
    const char *sourceApp;
    int daysAgo;
    int seenCount;
};

// A category has to be spelled as in sampleExplanation(), since an unknown one silently gets the
// word-choice text.
constexpr std::array<SampleMistake, 10> sampleMistakes{{
    {"she young and she work in a bank", "she is young and she works in a bank", "she young", "she is young",
     "verb.be-missing", "WhatsApp", 1, 3},
    {"my brother very tired today", "my brother is very tired today", "brother very", "brother is very",
     "verb.be-missing", "WhatsApp", 3, 2},
    {"the demo ready for you", "the demo is ready for you", "demo ready", "demo is ready", "verb.be-missing",
     "Slack", 6, 2},
    {"i want learn torvi this month", "i want to learn torvi this month", "want learn", "want to learn",
     "verb.to-infinitive", "Slack", 2, 4},
    {"we need talk about pricing", "we need to talk about pricing", "need talk", "need to talk",
     "verb.to-infinitive", "Slack", 9, 2},
    {"you are coming tomorrow?", "are you coming tomorrow?", "you are coming", "are you coming",
     "question.inversion", "WhatsApp", 4, 3},
    {"you have time for a call?", "do you have time for a call?", "you have time", "do you have time",
     "question.do-support", "LinkedIn", 12, 1},
    {"yesterday i go to office", "yesterday i went to the office", "i go", "i went", "tense.past-simple", "Slack",
     5, 2},
    {"i'm meeting founders in canggu at friday", "i'm meeting founders in canggu on friday", "at friday",
     "on friday", "preposition", "Mail", 15, 1},
    {"i saw every people", "i saw everyone", "every people", "everyone", "word-choice", "WhatsApp", 20, 1},
}};

struct SampleChunk
{
    const char *english;
    const char *turkish;
};

constexpr std::array<SampleChunk, 4> sampleChunks{{
    {"Talk to you tomorrow", "yarın konuşuruz"},
    {"Enjoy yourself", "eğlenmene bak"},
    {"Hope to see you in Istanbul one day", "bir gün İstanbul'da görüşürüz"},
    {"Give me a second.", "bir saniye"},
}};

// The corrected text comes first here, the other way round from SampleMistake; swapped strings
// would still compile.
struct RecentSample
{
    const char *corrected;
    const char *original;
    const char *sourceApp;
    const char *bundleID;
    int minutesAgo;
};

constexpr std::array<RecentSample, 4> recentChecks{{
    {"i want to check the file first", "i want check the file first", "Slack", "com.tinyspeck.slackmacgap", 4},
    {"Talk to you tomorrow, babe ❤️", "yarin konusuruz ❤️", "WhatsApp", "net.whatsapp.WhatsApp", 38},
    {"she looked tired yesterday, so we went home early", "she look tired yesterday so we go home early", "Mail",
     "com.apple.mail", 95},
    {"are you coming to the meetup tonight?", "you are coming to the meetup tonight?", "Slack",
     "com.tinyspeck.slackmacgap", 180},
}};

constexpr int dailyDays = 14;
constexpr qint64 secondsPerHour = 3600;

// The tables hold Turkish letters and emoji, so the bytes must be read as UTF-8; Latin-1 would
// garble them.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

namespace ScreenshotStore {

// Falls through to the last line for "word-choice" and for a category it doesn't know, so the text
// is never empty.
QString sampleExplanation(const QString &category)
{
    if (category == QLatin1String("verb.be-missing"))
        return QStringLiteral("Use is / am / are before an adjective like young.");
    if (category == QLatin1String("verb.to-infinitive"))
        return QStringLiteral("After want and need, use to + verb.");
    if (category == QLatin1String("question.inversion"))
        return QStringLiteral("In questions, put are before you.");
    if (category == QLatin1String("question.do-support"))
        return QStringLiteral("Questions with have need do: do you have…?");
    if (category == QLatin1String("tense.past-simple"))
        return QStringLiteral("Yesterday is the past, so go becomes went.");
    if (category == QLatin1String("preposition"))
        return QStringLiteral("Days take on: on Friday.");
    return QStringLiteral("All people = everyone.");
}

void seed(ModelContext &context, const QDateTime &now, const Calendar &calendar)
{
    // May come back invalid; the due dates below then fall back to `now`.
    const QDateTime today = calendar.startOfDay(now);
    const QString placeholderTR = QStringLiteral("Kısa Türkçe açıklama.");

    for (const SampleMistake &row : sampleMistakes) {
        const QString category = text(row.category);
        const Mistake mistake(text(row.wrong), text(row.fix), category, placeholderTR, sampleExplanation(category));
        // Whole 24-hour steps, not calendar days, so the local time of day can shift across a
        // clock change.
        const QDateTime created = now.addSecs(-qint64(row.daysAgo) * 24 * secondsPerHour);
        auto record = std::make_shared<MistakeRecord>(text(row.original), text(row.corrected), mistake,
                                                      text(row.sourceApp), std::nullopt, false, created, calendar);
        record->seenCount = row.seenCount;
        record->due = today.isValid() ? today : now;
        if (category == QLatin1String("word-choice")) {
            // Makes the one word-choice row look well practised: four repetitions and a 30-day
            // interval, though it is due today like the rest.
            record->reps = 4;
            record->intervalDays = 30;
        }
        record->retries = 1;
        // Odd ages count the one retry as correct, even ages don't: 1 day gives 1, 6 days give 0.
        // Five of the ten rows end up correct.
        record->retriesCorrect = row.daysAgo % 2;
        context.insert(record);
    }

    const QDateTime tomorrow = today.isValid() ? calendar.addingDays(today, 1) : QDateTime();
    for (const SampleChunk &row : sampleChunks) {
        const Chunk chunk(text(row.english), text(row.turkish), QString(), QStringLiteral("Use it to end a chat."));
        auto record = std::make_shared<ChunkRecord>(chunk, QStringLiteral("WhatsApp"), now.addSecs(-72 * secondsPerHour),
                                                    calendar);
        record->due = tomorrow.isValid() ? tomorrow : now;
        context.insert(record);
    }

    // A share of English-first checks that falls a little each day back.
    for (int day = 0; day < dailyDays; ++day) {
        // Runs 4, 5, 6 and starts again, so the days are not all alike.
        const int events = 4 + day % 3;
        // Day 0 has 4 events, and 0.7 * 4 = 2.8 rounds to 3 checks; day 13 has 5, and 0.414 * 5 =
        // 2.07 rounds to 2. The events left over are of the say kind.
        const int checks = int(std::round((day * -0.022 + 0.7) * events));
        for (int i = 0; i < events; ++i) {
            const QDateTime date = now.addSecs(qint64(i - 1 - 24 * day) * secondsPerHour);
            context.insert(std::make_shared<CheckEvent>(date, i < checks ? InputMode::check : InputMode::say,
                                                        QStringLiteral("Slack")));
        }
    }

    for (const RecentSample &row : recentChecks) {
        const QString app = text(row.sourceApp);
        auto event = std::make_shared<CheckEvent>(now.addSecs(-qint64(row.minutesAgo) * 60),
                                                  app == QLatin1String("WhatsApp") ? InputMode::say : InputMode::check,
                                                  app);
        // Only these events are given texts and an application id; the daily ones above get a
        // date, a mode and an app.
        event->original = text(row.original);
        event->corrected = text(row.corrected);
        event->sourceBundleID = text(row.bundleID);
        context.insert(event);
    }

    context.save();
}

} // namespace ScreenshotStore
