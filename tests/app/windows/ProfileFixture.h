/*
 * Sets up what the profile window's tests share: an in-process store, preferences, clock and
 * routes, all owned by one object that each test creates afresh. The add helpers insert a record
 * and return it still shared, so a test can change its fields before anything is saved. makeModel
 * saves and then builds the view model on these same members, so the fixture has to be declared
 * before the model and outlive it. Tests that build the real window instead save the context
 * themselves.
 */
#pragma once

#include "app/services/Preferences.h"
#include "app/store/ModelContainer.h"
#include "app/windows/ProfileViewModel.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempSettings.h"

#include <QTimeZone>

// A scratch store and settings for the profile window, a fake clock at a fixed "now"
// (a Monday afternoon, UTC) and helpers that store records so many days before it.
struct ProfileFixture
{
    static inline const QDateTime now{QDate(2026, 3, 16), QTime(15, 0), QTimeZone::utc()};

    TempSettings settings;
    std::unique_ptr<Preferences> prefs = Preferences::makeScratchPreferences();
    std::unique_ptr<ModelContainer> container = makeModelContainer(true);
    FakeClock clock{now};
    Calendar calendar{QTimeZone::utc()};
    ProfileRoutes routes;

    ModelContext &context() { return container->mainContext(); }

    static QDateTime daysAgo(int days, int hour = 10)
    {
        return QDateTime(now.date().addDays(-days), QTime(hour, 0), QTimeZone::utc());
    }

    // The wrong and fixed words stay "goes" and "go" whatever original is passed. A test that
    // needs the mistake marked inside its sentence must use an original containing "goes" or set
    // the record's wrong field.
    std::shared_ptr<MistakeRecord> addMistake(const QString &category, int days, qint64 seen = 1,
                                              const QString &original = QStringLiteral("I goes home"),
                                              std::optional<QString> app = QStringLiteral("Mail"),
                                              std::optional<QString> runID = std::nullopt)
    {
        auto record = std::make_shared<MistakeRecord>(original, QStringLiteral("I go home"),
                                                      Mistake(QStringLiteral("goes"), QStringLiteral("go"), category,
                                                              QStringLiteral("tr"), QStringLiteral("en")),
                                                      app, std::nullopt, false, daysAgo(days), calendar);
        record->seenCount = seen;
        record->runID = runID;
        context().insert(record);
        return record;
    }

    // The mode is stored as raw text, so unknown names can be tested as well.
    std::shared_ptr<CheckEvent> addEvent(int days, const QString &mode = QStringLiteral("check"),
                                         std::optional<QString> corrected = QStringLiteral("I go home."),
                                         std::optional<QString> app = QStringLiteral("Mail"), int hour = 10)
    {
        auto event = std::make_shared<CheckEvent>(daysAgo(days, hour), InputMode::check, app);
        event->modeRaw = mode;
        event->original = QStringLiteral("I goes home.");
        event->corrected = corrected;
        context().insert(event);
        return event;
    }

    std::shared_ptr<ChunkRecord> addChunk(const QString &english, int dueInDays = 1)
    {
        auto chunk = std::make_shared<ChunkRecord>(Chunk(english, QStringLiteral("anlam"), QString(), QString()),
                                                   std::nullopt, daysAgo(2), calendar);
        // The extra minute keeps the due time strictly after now, even with dueInDays at 0, and a
        // little over the whole number of days otherwise.
        chunk->due = now.addDays(dueInDays).addSecs(60);
        context().insert(chunk);
        return chunk;
    }

    // One field of every row a view model lists, as text.
    static QStringList field(const QVariantList &rows, const QString &name)
    {
        // A row without the field adds an empty string, so positions still match the rows.
        QStringList values;
        for (const QVariant &row : rows)
            values.append(row.toMap().value(name).toString());
        return values;
    }

    std::unique_ptr<ProfileViewModel> makeModel()
    {
        context().save();
        // The fixed German locale makes dates and times predictable, such as "10 März" and a
        // 24-hour clock.
        return std::make_unique<ProfileViewModel>(context(), *prefs, clock, routes, calendar,
                                                  QLocale(QLocale::German, QLocale::Germany));
    }
};
