/*
 * Puts a fixed set of phrases and mistakes into the store once and remembers it with a flag. Two
 * guards come first, the user and the flag; then the records are inserted and saved in one go, and
 * the flag is written last. Each record is also kept in a local list until the save has succeeded,
 * so that a failed one can be undone by removing exactly the records added here.
 */
#include "app/qa/SeedProfile.h"

#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContext.h"

#include <array>
#include <memory>
#include <vector>

namespace {

struct SamplePhrase
{
    const char *english;
    const char *turkish;
};

// Row i falls due (i mod 4) + 1 days after the start of today.
constexpr std::array<SamplePhrase, 9> samplePhrases{{
    {"I don't know how to explain", "nasıl anlatsam bilmiyorum"},
    {"That's why", "o yüzden"},
    {"Let me think", "bir düşüneyim"},
    {"I'm looking for", "… arıyorum"},
    {"I'm a software engineer.", "yazılım mühendisiyim"},
    {"I'm building a few products.", "birkaç ürün geliştiriyorum"},
    {"Mostly SaaS and mobile apps.", "çoğunlukla SaaS ve mobil uygulamalar"},
    {"Give me a second.", "bir saniye"},
    {"Let me say it simply.", "basitçe söyleyeyim"},
}};

struct SampleMistake
{
    const char *original;
    const char *corrected;
    const char *wrong;
    const char *fix;
    const char *category;
    const char *explanationEN;
    const char *explanationTR;
};

constexpr std::array<SampleMistake, 3> sampleMistakes{{
    {"i want talk", "I want to talk", "want talk", "want to talk", "verb.to-infinitive",
     "After want, use to + verb.", "want'tan sonra to + fiil gelir."},
    {"one day i'm waiting to you in istanbul", "Hope to see you in Istanbul one day", "i'm waiting to you",
     "hope to see you", "word-choice", "To say you want to meet, use hope to see you.",
     "Buluşmak istediğini söylerken hope to see you kullan."},
    {"i saw every people", "I saw everyone", "every people", "everyone", "word-choice", "All people = everyone.",
     "Herkes = everyone."},
}};

const QString phraseNote = QStringLiteral("A phrase you already use. Keep it ready.");

} // namespace

void seedDemoProfile(const Preferences &prefs, ModelContext &context, QSettings &defaults, bool force,
                     const QDateTime &now, const Calendar &calendar)
{
    // `force` lifts the user check alone. A flag already set still ends the call, so forcing twice
    // adds the samples once.
    if (!force && prefs.userID() != SeedProfile::demoUserID)
        return;
    // A flag with no readable value counts as not set.
    if (SettingsValues::readBool(defaults, SeedProfile::seededKey).value_or(false))
        return;

    std::vector<std::shared_ptr<ChunkRecord>> chunks;
    for (size_t row = 0; row < samplePhrases.size(); ++row) {
        const Chunk chunk(QString::fromUtf8(samplePhrases[row].english), QString::fromUtf8(samplePhrases[row].turkish),
                          QString(), phraseNote);
        auto record = std::make_shared<ChunkRecord>(chunk, SeedProfile::sampleSource, now, calendar);
        // Rows 0, 4 and 8 fall due tomorrow, rows 3 and 7 in four days, so the phrases come up
        // over four days and not all at once. An invalid date falls back to `now`.
        const QDateTime due = calendar.addingDays(calendar.startOfDay(now), int(row % 4) + 1);
        record->due = due.isValid() ? due : now;
        context.insert(record);
        chunks.push_back(record);
    }
    std::vector<std::shared_ptr<MistakeRecord>> mistakes;
    for (const SampleMistake &sample : sampleMistakes) {
        // Mistake takes the Turkish explanation before the English one, the reverse of the table's
        // order.
        const Mistake mistake(QString::fromUtf8(sample.wrong), QString::fromUtf8(sample.fix),
                              QString::fromUtf8(sample.category), QString::fromUtf8(sample.explanationTR),
                              QString::fromUtf8(sample.explanationEN));
        // No due date is set for the mistakes, unlike the phrases; they keep the one the record
        // starts with.
        auto record = std::make_shared<MistakeRecord>(QString::fromUtf8(sample.original),
                                                      QString::fromUtf8(sample.corrected), mistake,
                                                      SeedProfile::sampleSource, std::nullopt, false, now, calendar);
        context.insert(record);
        mistakes.push_back(record);
    }

    if (!context.save()) {
        // Left pending, the samples would reach the store with a later save while the
        // flag stays unset, and the next start would add them a second time.
        for (const auto &record : chunks)
            context.remove(record);
        for (const auto &record : mistakes)
            context.remove(record);
        return;
    }
    // Reached only after a successful save. `defaults` is separate from the store, so the two
    // writes are not one transaction and their order matters.
    defaults.setValue(SeedProfile::seededKey, true);
}
