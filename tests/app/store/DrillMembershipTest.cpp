#include "app/services/Preferences.h"
#include "app/services/SettingsValues.h"
#include "app/store/DrillMembership.h"
#include "app/store/ModelContainer.h"
#include "app/store/StoreQueries.h"
#include "tests/support/TempSettings.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

Q_DECLARE_METATYPE(CorrectionResult)

namespace {

const Calendar utc(QTimeZone::utc());
const QDateTime day1(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
const QDateTime day2(QDate(2026, 3, 3), QTime(15, 30), QTimeZone::utc());

CorrectionResult answer(std::optional<std::pair<QString, QString>> mistake, std::optional<QString> chunk = {})
{
    std::optional<Mistake> m;
    if (mistake)
        m = Mistake(mistake->first, mistake->second, QStringLiteral("verb_tense"), QStringLiteral("tr"),
                    QStringLiteral("en"));
    std::optional<Chunk> c;
    if (chunk)
        c = Chunk(*chunk, QStringLiteral("anlam"), QStringLiteral("not"), QStringLiteral("note"));
    return CorrectionResult(CorrectionResult::Status::ok, InputMode::check, QStringLiteral("I went home."), m, c, {},
                            std::nullopt);
}

const auto goedWent = std::pair{QStringLiteral("I goed"), QStringLiteral("I went")};

DrillAnswer shown(const std::optional<CorrectionResult> &result)
{
    return {result, QStringLiteral("  I goed home. "), QStringLiteral("Mail"), true};
}

} // namespace

// Save to drill, take out and mark as known, against a scratch store.
class DrillMembershipTest : public QObject
{
    Q_OBJECT

    TempSettings m_scratch;

private Q_SLOTS:
    void storedRecordMatchesIgnoringCase_data()
    {
        QTest::addColumn<CorrectionResult>("stored");
        QTest::addColumn<CorrectionResult>("shown");
        QTest::addColumn<QString>("found"); // "mistake", "chunk" or ""
        QTest::newRow("mistake, other letter case")
            << answer(goedWent) << answer({{"i GOED", "I WENT"}}) << "mistake";
        QTest::newRow("mistake, other fix") << answer(goedWent) << answer({{"I goed", "I go"}}) << "";
        QTest::newRow("chunk by its English") << answer({}, QStringLiteral("by the way"))
                                              << answer({}, QStringLiteral("By The Way")) << "chunk";
        QTest::newRow("a mistake hides the stored chunk")
            << answer({}, QStringLiteral("by the way")) << answer(goedWent, QStringLiteral("by the way")) << "";
        QTest::newRow("neither") << answer(goedWent) << answer({}) << "";
    }
    void storedRecordMatchesIgnoringCase()
    {
        QFETCH(CorrectionResult, stored);
        QFETCH(CorrectionResult, shown);
        QFETCH(QString, found);
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        recordCheck(QStringLiteral("x"), stored, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true,
                    day1, context, utc);
        const StoredDrillRecord record = storedRecord(shown, context);
        QCOMPARE(record.mistake != nullptr, found == QLatin1String("mistake"));
        QCOMPARE(record.chunk != nullptr, found == QLatin1String("chunk"));
        QCOMPARE(isInDrill(shown, context), !found.isEmpty());
        QVERIFY(storedRecord(std::nullopt, context).isEmpty());
    }

    void toggleSavesThenTakesOut()
    {
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        const CorrectionResult result = answer(goedWent);

        toggleSavedToDrill(shown(result), prefs, context, day1, utc);
        QCOMPARE(allMistakes(context).size(), 1);
        const auto saved = allMistakes(context).first();
        QCOMPARE(saved->original, QStringLiteral("  I goed home. "));
        QCOMPARE(saved->sourceApp, std::optional<QString>(QStringLiteral("Mail")));
        QVERIFY(saved->needsSync);
        QVERIFY(allEvents(context).isEmpty()); // no check event
        QVERIFY(isInDrill(result, context));

        // Taking it out of a record that the server knows remembers its id.
        saved->remoteID = 42;
        toggleSavedToDrill(shown(answer({{"I GOED", "i went"}})), prefs, context, day2, utc);
        QVERIFY(allMistakes(context).isEmpty());
        QVERIFY(prefs.deletedRemoteMistakeIDs().contains(42));
        QVERIFY(!isInDrill(result, context));
        QVERIFY(!context.hasChanges());
    }

    void toggleWithMistakeAndChunk()
    {
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        recordCheck(QStringLiteral("x"), answer({}, QStringLiteral("on time")), std::nullopt, std::nullopt, false,
                    std::nullopt, std::nullopt, true, day1, context, utc);
        const CorrectionResult both = answer(goedWent, QStringLiteral("on time"));
        // Nothing of the mistake stored: saving adds the mistake and one more sighting of the chunk.
        toggleSavedToDrill(shown(both), prefs, context, day2, utc);
        QCOMPARE(allMistakes(context).size(), 1);
        QCOMPARE(allChunks(context).size(), 1);
        QCOMPARE(allChunks(context).first()->seenCount, qint64(2));
        // Taking out touches only the mistake.
        toggleSavedToDrill(shown(both), prefs, context, day2, utc);
        QVERIFY(allMistakes(context).isEmpty());
        QCOMPARE(allChunks(context).size(), 1);
        // A chunk-only answer takes the chunk out.
        toggleSavedToDrill(shown(answer({}, QStringLiteral("ON TIME"))), prefs, context, day2, utc);
        QVERIFY(allChunks(context).isEmpty());
    }

    void toggleWithoutAnythingWritesNothing()
    {
        Preferences prefs(SettingsValues::openDomain(QStringLiteral("test")));
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        toggleSavedToDrill(shown(std::nullopt), prefs, context, day1, utc);
        QVERIFY(allEvents(context).isEmpty());
        QVERIFY(allMistakes(context).isEmpty());
        // A result with neither a mistake nor a chunk stores no record either.
        toggleSavedToDrill(shown(answer({})), prefs, context, day1, utc);
        QVERIFY(allMistakes(context).isEmpty());
        QVERIFY(allChunks(context).isEmpty());
    }

    void markAsKnownGivesTheKnownCard_data()
    {
        QTest::addColumn<CorrectionResult>("result");
        QTest::newRow("mistake") << answer(goedWent);
        QTest::newRow("chunk") << answer({}, QStringLiteral("on time"));
    }
    void markAsKnownGivesTheKnownCard()
    {
        QFETCH(CorrectionResult, result);
        auto container = makeModelContainer(true);
        ModelContext &context = container->mainContext();
        markAsKnown(result, context, day1, utc); // nothing stored: nothing written
        QVERIFY(allMistakes(context).isEmpty() && allChunks(context).isEmpty());

        recordCheck(QStringLiteral("x"), result, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, true,
                    day1, context, utc);
        QVERIFY(isInDrill(result, context));
        markAsKnown(result, context, day2, utc);
        const StoredDrillRecord stored = storedRecord(result, context);
        const ReviewCard card = stored.mistake ? stored.mistake->card() : stored.chunk->card();
        QCOMPARE(card, ReviewCard(2.8, 180, 5, 0, day2.addDays(180)));
        QVERIFY(!isInDrill(result, context));
        QVERIFY(!context.hasChanges());
    }
};

FEXLO_TEST(DrillMembershipTest)
#include "DrillMembershipTest.moc"
