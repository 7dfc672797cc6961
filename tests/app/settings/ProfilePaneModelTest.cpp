/*
 * Checks the numbers and labels of the profile pane in two ways. The table test calls the static
 * figures function on records built from short text specs, with a fixed time and calendar, so it
 * needs no store and each limit in days or seconds can be hit exactly. The last test builds a live
 * pane over the fixture's settings and store, saves an event and expects the pane to announce the
 * change and show the new share.
 */
#include "app/settings/ProfilePaneModel.h"
#include "app/store/CheckEvent.h"
#include "app/store/ChunkRecord.h"
#include "app/store/MistakeRecord.h"
#include "tests/app/settings/SettingsFixture.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {

// Ages in the specs count back from this moment. It is passed to figures as the present, so the
// results do not depend on the day the test runs.
const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
const Calendar utc(QTimeZone::utc());

// "category days-ago seen reps interval", one mistake each.
QList<std::shared_ptr<MistakeRecord>> mistakes(const QStringList &specs)
{
    QList<std::shared_ptr<MistakeRecord>> records;
    for (const QString &spec : specs) {
        // Parts are taken by position and at() needs all five to be there, so a spec with fewer is
        // a mistake in the table. "a 30 1 3 21" is category a, last seen 30 days ago, seen once, 3
        // reps, 21 days interval.
        const QStringList part = spec.split(QLatin1Char(' '));
        auto record = std::make_shared<MistakeRecord>();
        record->category = part.at(0);
        record->lastSeenAt = now.addDays(-part.at(1).toInt());
        record->seenCount = part.at(2).toLongLong();
        record->reps = part.at(3).toLongLong();
        record->intervalDays = part.at(4).toLongLong();
        records.append(record);
    }
    return records;
}

// "reps interval", one chunk each.
QList<std::shared_ptr<ChunkRecord>> chunks(const QStringList &specs)
{
    QList<std::shared_ptr<ChunkRecord>> records;
    for (const QString &spec : specs) {
        auto record = std::make_shared<ChunkRecord>();
        record->reps = spec.section(QLatin1Char(' '), 0, 0).toLongLong();
        record->intervalDays = spec.section(QLatin1Char(' '), 1, 1).toLongLong();
        records.append(record);
    }
    return records;
}

// "mode seconds-ago", one event each.
QList<std::shared_ptr<CheckEvent>> events(const QStringList &specs)
{
    QList<std::shared_ptr<CheckEvent>> records;
    for (const QString &spec : specs) {
        auto record = std::make_shared<CheckEvent>();
        // The mode is set as raw text, which lets a row use a word that is no known mode, such as
        // "typed".
        record->modeRaw = spec.section(QLatin1Char(' '), 0, 0);
        record->date = now.addSecs(-spec.section(QLatin1Char(' '), 1, 1).toLongLong());
        records.append(record);
    }
    return records;
}

} // namespace

class ProfilePaneModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void figures_data()
    {
        QTest::addColumn<QStringList>("mistakeSpecs");
        QTest::addColumn<QStringList>("chunkSpecs");
        QTest::addColumn<QStringList>("eventSpecs");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("gap");
        QTest::addColumn<QString>("englishFirst");
        QTest::addColumn<QString>("learning");
        QTest::addColumn<QString>("mastered");
        using L = QStringList;
        QTest::newRow("empty store") << L() << L() << L() << true << "Not enough data" << "–"
                                     << "0 mistakes · 0 chunks" << "0";
        // Check and mixed count as English first and say does not: 2 of 3 is 66.7, shown as 67%.
        QTest::newRow("two of three English first") << L() << L() << L({"check 10", "mixed 20", "say 30"}) << true
                                                    << "Not enough data" << "67%" << "0 mistakes · 0 chunks" << "0";
        QTest::newRow("say only") << L() << L() << L({"say 10"}) << true << "Not enough data" << "0%"
                                  << "0 mistakes · 0 chunks" << "0";
        // 1 of 8 is 12.5%, and the half goes up. Rounding halves to the even number would show
        // 12%.
        QTest::newRow("12.5 shows 13") << L() << L()
                                       << L({"check 1", "say 1", "say 2", "say 3", "say 4", "say 5", "say 6", "say 7"})
                                       << true << "Not enough data" << "13%" << "0 mistakes · 0 chunks" << "0";
        // A week is 7 × 86400 = 604800 seconds, and an event exactly that old is already out. With
        // no event left the share is a dash, while "say only" above gives a real 0%.
        QTest::newRow("just outside the week") << L() << L() << L({"check 604801", "check 604800"}) << true
                                               << "Not enough data" << "–" << "0 mistakes · 0 chunks" << "0";
        QTest::newRow("an unknown mode counts as English first") << L() << L() << L({"typed 5", "say 5"}) << true
                                                                 << "Not enough data" << "50%"
                                                                 << "0 mistakes · 0 chunks" << "0";
        // The older mistake was seen nine times against one, so it would win if day 14 still
        // counted. The learning text has no such limit and counts both.
        QTest::newRow("13 days ago counts, 14 does not")
            << L({"article.missing 13 1 0 0", "verb.be-age 14 9 0 0"}) << L() << L() << true << "Missing a / an / the"
            << "–" << "2 mistakes · 0 chunks" << "0";
        QTest::newRow("only old mistakes") << L({"article.missing 14 3 0 0"}) << L() << L() << true
                                           << "Not enough data" << "–" << "1 mistakes · 0 chunks" << "0";
        // Both categories sum to 2, and "article.extra" sorts before "verb.be-age". That the other
        // one was seen more recently does not matter.
        QTest::newRow("equal sums: the smaller key") << L({"verb.be-age 1 2 0 0", "article.extra 2 2 0 0"}) << L()
                                                     << L() << true << "Extra a / an / the" << "–"
                                                     << "2 mistakes · 0 chunks" << "0";
        // The sums are of seenCount, 5 against 1 + 1 + 1 = 3. Counting records would give the gap
        // to the articles, 3 to 1.
        QTest::newRow("seen five times weighs five")
            << L({"verb.be-age 1 5 0 0", "article.extra 1 1 0 0", "article.extra 2 1 0 0", "article.extra 3 1 0 0"})
            << L() << L() << true << "Age: be, not have" << "–" << "4 mistakes · 0 chunks" << "0";
        QTest::newRow("Turkish label when explaining in the native language")
            << L({"article.missing 0 1 0 0"}) << L() << L() << false << "a / an / the eksik" << "–"
            << "1 mistakes · 0 chunks" << "0";
        // Without a catalog entry the label is made from the key: the hyphen becomes a space, the
        // dot a middle dot, and the words get capitals.
        QTest::newRow("a key missing from the catalog") << L({"word-order.question 0 1 0 0"}) << L() << L() << true
                                                        << "Word Order · Question" << "–" << "1 mistakes · 0 chunks"
                                                        << "0";
        // Both limits are inclusive and must hold together. Of the mistakes only a passes (b has 2
        // reps, c has 20 days); of the chunks "3 21" and "4 40" pass, so 1 + 2 = 3. The mistakes
        // are 30 days old, which keeps them out of the gap but not out of this figure.
        QTest::newRow("mastered: reps 3 and 21 days") << L({"a 30 1 3 21", "b 30 1 2 60", "c 30 1 5 20"})
                                                      << L({"3 21", "4 40", "2 90"}) << L() << true
                                                      << "Not enough data" << "–" << "3 mistakes · 3 chunks" << "3";
    }
    void figures()
    {
        QFETCH(QStringList, mistakeSpecs);
        QFETCH(QStringList, chunkSpecs);
        QFETCH(QStringList, eventSpecs);
        QFETCH(bool, english);
        QFETCH(QString, gap);
        QFETCH(QString, englishFirst);
        QFETCH(QString, learning);
        QFETCH(QString, mastered);
        // The native language is shared state, not an argument of figures, so it is set here for
        // the row that expects a Turkish label.
        NativeLanguage::setCurrent(NativeLanguage::tr);
        const ProfilePaneModel::Figures figures =
            ProfilePaneModel::figures(mistakes(mistakeSpecs), chunks(chunkSpecs), events(eventSpecs),
                                      english ? ExplainLanguage::en : ExplainLanguage::native, now, utc);
        QCOMPARE(figures.gap, gap);
        QCOMPARE(figures.englishFirst, englishFirst);
        QCOMPARE(figures.learning, learning);
        QCOMPARE(figures.mastered, mastered);
    }

    void followsTheStoreAndTheSettings()
    {
        SettingsFixture f;
        f.prefs.setUserID(QStringLiteral("kiv"));
        f.prefs.setLevel(Level::b2);
        int opened = 0;
        ProfilePaneModel pane(f.prefs, f.context(), f.clock, [&] { ++opened; }, utc);
        QCOMPARE(pane.userID(), QStringLiteral("kiv"));
        QCOMPARE(pane.levelText(), QStringLiteral("B2 · Upper intermediate"));
        QCOMPARE(pane.learningText(), QStringLiteral("0 mistakes · 0 chunks"));
        // The spy starts after the pane is built, so it counts only what the insert and save below
        // cause.
        QSignalSpy changed(&pane, &ProfilePaneModel::changed);
        // The event is dated by the fixture's clock, which puts it inside the pane's week whatever
        // the real date is.
        f.context().insert(std::make_shared<CheckEvent>(f.clock.now(), InputMode::say, std::nullopt));
        QVERIFY(f.context().save());
        // Checked without waiting, so the signal has to come before save returns. The number of
        // signals is left open.
        QVERIFY(changed.count() >= 1);
        QCOMPARE(pane.englishFirstText(), QStringLiteral("0%"));
        pane.openMistakeProfile();
        QCOMPARE(opened, 1);
    }
};

FEXLO_TEST(ProfilePaneModelTest)
#include "ProfilePaneModelTest.moc"
