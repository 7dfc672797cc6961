/*
 * Checks who gets the demo samples, when they fall due, that the model's start adds them, and what
 * a failed save leaves behind. The tests seed through a Store, which pairs a new container with
 * its own settings, or through AppModel::start(). A flag in the standard settings domain makes the
 * seeding happen once: it is set together with a successful save and read before the next attempt,
 * so the tests look at the flag and the rows together.
 */
#include "app/qa/QALaunch.h"
#include "app/qa/SeedProfile.h"
#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "app/store/ModelContainer.h"
#include "app/store/ModelContext.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QSqlQuery>
#include <QTimeZone>

namespace {

const QDateTime now(QDate(2026, 3, 2), QTime(15, 30), QTimeZone::utc());
const Calendar utc(QTimeZone::utc());

// Days from the start of `now`'s day to `due`, or -1 when `due` is not at a start of day.
int dueDay(const QDateTime &due)
{
    const QDateTime today = utc.startOfDay(now);
    // A due time of 3 March 00:00 gives 1, while 3 March 09:00 gives -1, because it differs from
    // the start of its own day.
    if (utc.startOfDay(due) != due)
        return -1;
    return int(utc.daysBetween(today, due));
}

} // namespace

class SeedProfileTest : public QObject
{
    Q_OBJECT

    struct Store
    {
        // Declared first, so it is set up before the members below open their settings and is torn
        // down after them.
        TempSettings settings;
        std::shared_ptr<QSettings> standard = SettingsValues::openStandardDomain();
        std::unique_ptr<ModelContainer> container = makeModelContainer(true);
        // The user ID lives in this scratch domain, apart from the standard domain that holds the
        // seeded flag.
        std::unique_ptr<Preferences> prefs = std::make_unique<Preferences>(
            SettingsValues::openDomain(Preferences::scratchSuite), [] { return QStringList(); });

        ModelContext &context() { return container->mainContext(); }
        void seed(bool force) { seedDemoProfile(*prefs, context(), *standard, force, now, utc); }
        qsizetype chunks() { return context().fetchAll<ChunkRecord>().size(); }
        qsizetype mistakes() { return context().fetchAll<MistakeRecord>().size(); }
        // Empty when the key was never written, which the tests tell apart from a stored false.
        std::optional<bool> flag() { return SettingsValues::readBool(*standard, SeedProfile::seededKey); }
    };

private Q_SLOTS:
    // The user ID has to match exactly, with no trimming or case folding. Force lifts only that
    // condition: a flag that is already set stops a forced seeding too.
    void seedsOnlyTheDemoUserOnce_data()
    {
        QTest::addColumn<QString>("userID");
        QTest::addColumn<bool>("flagSet");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("seeds");
        QTest::newRow("demo user") << "kiv" << false << false << true;
        QTest::newRow("other letter case") << "Kiv" << false << false << false;
        QTest::newRow("leading blank") << " kiv" << false << false << false;
        QTest::newRow("empty user") << "" << false << false << false;
        QTest::newRow("demo user, flag already set") << "kiv" << true << false << false;
        QTest::newRow("forced for another user") << "someone" << false << true << true;
        QTest::newRow("forced, flag already set") << "someone" << true << true << false;
    }
    void seedsOnlyTheDemoUserOnce()
    {
        QFETCH(QString, userID);
        QFETCH(bool, flagSet);
        QFETCH(bool, force);
        QFETCH(bool, seeds);
        Store store;
        store.prefs->setUserID(userID);
        // Written only when the row asks for it, so that in the other rows the key is absent and
        // not false.
        if (flagSet)
            store.standard->setValue(SeedProfile::seededKey, true);

        store.seed(force);

        QCOMPARE(store.chunks(), seeds ? 9 : 0);
        QCOMPARE(store.mistakes(), seeds ? 3 : 0);
        // A refused seeding must not set the flag: the row with an empty user ends with no value,
        // so the samples can still come once the user fits. A flag set beforehand stays true.
        QCOMPARE(store.flag(), (seeds || flagSet) ? std::optional<bool>(true) : std::nullopt);
        QCOMPARE(store.context().hasChanges(), false);

        // A second start adds nothing.
        store.seed(force);
        // A second seeding of the demo user would make 18 chunks here.
        QCOMPARE(store.chunks(), seeds ? 9 : 0);
    }

    void samplesFallDueOverTheComingDays()
    {
        Store store;
        store.prefs->setUserID(QStringLiteral("kiv"));
        store.seed(false);

        // Keyed by phrase, so the order in which the store returns the rows does not matter.
        QMap<QString, int> chunkDue;
        for (const auto &chunk : store.context().fetchAll<ChunkRecord>()) {
            QCOMPARE(chunk->sourceApp, std::optional<QString>(SeedProfile::sampleSource));
            QCOMPARE(chunk->createdAt, now);
            QCOMPARE(chunk->seenCount, 1);
            QCOMPARE(chunk->noteEN, QStringLiteral("A phrase you already use. Keep it ready."));
            QCOMPARE(chunk->noteTR, QString());
            chunkDue.insert(chunk->english, dueDay(chunk->due));
        }
        // In this order the due days run from 1 to 4 and start over: the fourth phrase gets 4, the
        // fifth 1 again, and so does the ninth.
        const QMap<QString, int> expected{
            {"I don't know how to explain", 1}, {"That's why", 2}, {"Let me think", 3},
            {"I'm looking for", 4}, {"I'm a software engineer.", 1}, {"I'm building a few products.", 2},
            {"Mostly SaaS and mobile apps.", 3}, {"Give me a second.", 4}, {"Let me say it simply.", 1},
        };
        QCOMPARE(chunkDue, expected);

        QStringList wrongs;
        for (const auto &mistake : store.context().fetchAll<MistakeRecord>()) {
            QCOMPARE(dueDay(mistake->due), 1);
            QCOMPARE(mistake->createdAt, now);
            QCOMPARE(mistake->lastSeenAt, now);
            // The samples have no remote ID and are not marked for sync either, so they don't
            // count as changes waiting to be sent.
            QCOMPARE(mistake->remoteID, std::nullopt);
            QCOMPARE(mistake->needsSync, false);
            QCOMPARE(mistake->sourceApp, std::optional<QString>(SeedProfile::sampleSource));
            wrongs.append(mistake->wrong);
        }
        // Sorted because the fetch asks for no order.
        wrongs.sort();
        QCOMPARE(wrongs, (QStringList{"every people", "i'm waiting to you", "want talk"}));
        // Counts UTF-8 bytes, not characters, so a changed letter outside ASCII would show as
        // well.
        QCOMPARE(SeedProfile::sampleSource.toUtf8().size(), 17);
    }

    // The model's start seeds the demo account before anything else, once.
    void startSeedsTheDemoAccount()
    {
        AppModelFixture f;
        // The fixture comes with a model of its own. It is dropped before a second one is built on
        // the same services.
        f.model.reset();
        AppServices services = f.services();
        services.qa = QALaunch::modes();
        auto prefs = std::make_unique<Preferences>(SettingsValues::openDomain(Preferences::scratchSuite),
                                                   [] { return QStringList(); });
        prefs->setUserID(SeedProfile::demoUserID);
        // With onboarding and the consent question marked as done, the start is that of a
        // returning user. All preferences are set before the model takes ownership of them.
        prefs->setOnboardingDone(true);
        prefs->setAiConsentAsked(true);
        f.model = std::make_unique<AppModel>(std::move(prefs), makeModelContainer(true), services);

        f.model->start();

        ModelContext &context = f.model->container().mainContext();
        QCOMPARE(context.fetchAll<ChunkRecord>().size(), 9);
        QCOMPARE(context.fetchAll<MistakeRecord>().size(), 3);
        QCOMPARE(SettingsValues::readBool(*f.standard, SeedProfile::seededKey), std::optional<bool>(true));
        // The samples carry the time of the fixture's clock, so the start has to pass on the
        // injected clock and not the system time.
        for (const auto &chunk : context.fetchAll<ChunkRecord>())
            QCOMPARE(chunk->createdAt, f.clock.now());
    }

    // A save that fails leaves the flag unset and takes the samples back, so they
    // neither reach the store with a later save nor come twice at the next start.
    void failedSaveLeavesNoFlagAndNoPendingSamples()
    {
        Store store;
        store.prefs->setUserID(QStringLiteral("kiv"));
        QSqlQuery drop(store.context().database());
        // Without this table the chunks can't be inserted, so the save fails. The mistake table
        // stays, so its rows can still be counted below.
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE ChunkRecord")));

        store.seed(false);

        QCOMPARE(store.flag(), std::nullopt);
        QCOMPARE(store.context().hasChanges(), false);
        // The save is all or nothing: no mistake may stay in the store when the chunks fail.
        QCOMPARE(store.mistakes(), 0);
    }
};

FEXLO_TEST(SeedProfileTest)
#include "SeedProfileTest.moc"
