/*
 * Drives the profile's page models through a real view model on a scratch store and checks the
 * rows, titles and sentences they hand to the window, without drawing anything. A test usually
 * stores records, builds the model with makeModel, selects a page and reads the variant lists back
 * as text. Some tests change or add records after the model exists, and there a save on the
 * context is what brings the change to the pages. The page objects belong to the model, so the
 * references taken from them are valid only while it lives.
 */
#include "app/windows/ChunkBankPageModel.h"
#include "app/windows/OverviewPageModel.h"
#include "app/windows/ProfileViewModel.h"
#include "app/windows/TodayPageModel.h"
#include "core/client/Brand.h"
#include "core/text/NativeLanguage.h"
#include "tests/app/windows/ProfileFixture.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

Q_DECLARE_METATYPE(std::optional<QString>)

// The overview, today and chunk-bank pages as the window shows them.
class ProfilePagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overviewInvitesUntilTheFirstCheck()
    {
        ProfileFixture fixture;
        // A saved chunk alone doesn't count as content: the overview keeps its invitation and the
        // title stays blank.
        fixture.addChunk(QStringLiteral("by the way"));
        auto model = fixture.makeModel();
        QVERIFY(!model->overview()->hasContent());
        QCOMPARE(model->pageTitle(), QString());
        QVERIFY(model->overview()->emptyText().startsWith(QStringLiteral("Check 3 messages with the shortcut. ")));
    }

    void overviewWithEventsOnly()
    {
        ProfileFixture fixture;
        fixture.addEvent(1);
        auto model = fixture.makeModel();
        OverviewPageModel &page = *model->overview();
        QVERIFY(page.hasContent());
        QCOMPARE(model->pageTitle(), QStringLiteral("Overview"));
        QVERIFY(!page.gapVisible());
        // The only event is from yesterday, so today's line has no percentage to show although the
        // page has content.
        QCOMPARE(page.englishFirstLine(), QStringLiteral("No messages today yet."));
        QCOMPARE(page.dayShares().at(12).toMap().value("share").toDouble(), 1.0); // yesterday's bar
        QVERIFY(page.words().isEmpty());
        // The event came from "Mail", yet there are no sources: that list is built from mistakes,
        // not from checks.
        QVERIFY(page.sources().isEmpty());
        QCOMPARE(ProfileFixture::field(page.stats(), "value"), (QStringList{"0", "0", "0", QString::fromUtf8("\u2013")}));
        QCOMPARE(ProfileFixture::field(page.stats(), "label"), (QStringList{"mistakes you're learning", "chunks in your bank",
                                                            "mastered (3 weeks+)", "Try again right from memory"}));
    }

    void englishFirstToday()
    {
        ProfileFixture fixture;
        // One mixed and seven say events make 1 of 8 today: 12.5% is shown as 13 in the line,
        // while the bar keeps the exact 0.125.
        fixture.addEvent(0, QStringLiteral("mixed"));
        for (int n = 0; n < 7; ++n)
            fixture.addEvent(0, QStringLiteral("say"));
        // Seven days back is index 6 of the 14 days. The unknown mode counts as English first, so
        // its share is 1. The event from 20 days back falls outside and must not appear in any
        // total.
        fixture.addEvent(7, QStringLiteral("unknown"));
        fixture.addEvent(20, QStringLiteral("check"));
        auto model = fixture.makeModel();
        OverviewPageModel &page = *model->overview();
        QCOMPARE(page.englishFirstLine(), QStringLiteral("13% English first today."));
        const QVariantList days = page.dayShares();
        QCOMPARE(days.size(), 14);
        QCOMPARE(days.first().toMap().value("label").toString(), QStringLiteral("3 März"));
        QCOMPARE(ProfileFixture::field(days, "total"), (QStringList{"0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0",
                                                     "0", "8"}));
        QCOMPARE(ProfileFixture::field(days, "share").last(), QStringLiteral("0.125"));
        QCOMPARE(ProfileFixture::field(days, "share").at(6), QStringLiteral("1"));
        // Every seventh bar carries a label, here 3 and 10 March; the others have an empty one so
        // that the list keeps 14 entries.
        QCOMPARE(ProfileFixture::field(days, "label"), (QStringList{"3 März", "", "", "", "", "", "", "10 März", "", "", "", "",
                                                     "", ""}));
        // The period does not touch the English-first figures.
        model->setWindowDays(7);
        // days was taken before the period changed, so this compares the lists from before and
        // after.
        QCOMPARE(page.dayShares(), days);
    }

    void progress()
    {
        ProfileFixture fixture;
        auto learned = fixture.addMistake(QStringLiteral("articles"), 3);
        learned->reps = 3;
        // An interval of 21 days reaches the three weeks for "mastered", and the 20 days of the
        // second mistake just miss them. The mastered one still counts among the 2 mistakes.
        learned->intervalDays = 21;
        learned->retries = 6;
        learned->retriesCorrect = 4;
        auto almost = fixture.addMistake(QStringLiteral("articles"), 4);
        almost->reps = 3;
        almost->intervalDays = 20;
        auto chunk = fixture.addChunk(QStringLiteral("as soon as"));
        chunk->retries = 4;
        chunk->retriesCorrect = 3;
        auto model = fixture.makeModel();
        // The last figure adds mistakes and chunks together: 4 + 3 right out of 6 + 4 tries.
        QCOMPARE(ProfileFixture::field(model->overview()->stats(), "value"), (QStringList{"2", "1", "1", "7/10"}));
    }

    void topWordsAndSources()
    {
        ProfileFixture fixture;
        const QStringList apps{"Mail", "Slack", "Notes", "Docs", "Chat", "Web"};
        // Seen counts run from 6 for Mail down to 1 for Web, and the number in each original keeps
        // the six sentences different.
        for (int n = 0; n < apps.size(); ++n)
            fixture.addMistake(QStringLiteral("articles"), 1, 6 - n, QStringLiteral("the meeting report %1").arg(n), apps.at(n));
        // The chunk's text counts towards the words as well, which lifts "meeting" to 7 while
        // "report" stays at 6.
        fixture.addChunk(QStringLiteral("meeting notes"));
        auto model = fixture.makeModel();
        OverviewPageModel &page = *model->overview();
        QCOMPARE(ProfileFixture::field(page.words(), "text"), (QStringList{"meeting", "report"}));
        QCOMPARE(page.words().at(0).toMap().value("size").toDouble(), 16.0);
        // Sizes are relative to the top word: 7 of 7 gives 16, and 6 of 7 gives 12 + 24 / 7, about
        // 15.4.
        QCOMPARE(page.words().at(1).toMap().value("size").toDouble(), 12 + 4 * 6 / 7.0);
        // A word counts once for each record, not once for each time the mistake was seen; by seen
        // counts "report" would reach 21.
        QCOMPARE(ProfileFixture::field(page.words(), "help"), (QStringList{"7 messages", "6 messages"}));
        // Sources do add up seen counts, and only the five largest are kept, so Web with 1 is left
        // out.
        QCOMPARE(ProfileFixture::field(page.sources(), "key"), (QStringList{"Mail", "Slack", "Notes", "Docs", "Chat"}));
        QCOMPARE(ProfileFixture::field(page.sources(), "count"), (QStringList{"6", "5", "4", "3", "2"}));
        // The fraction is measured against the largest source, 5 of 6, and not against the sum of
        // them all.
        QCOMPARE(page.sources().at(1).toMap().value("fraction").toDouble(), 5 / 6.0);
    }

    void currentGap_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("30 days") << 30 << true << "2 times in 30 days. Most of your drill is about this.";
        // The mistake is 10 days old. That puts it within the 7 days before the current 7, and
        // still the gap is hidden: it needs a mistake inside the chosen period.
        QTest::newRow("not in the last 7 days") << 7 << false << "";
    }
    void currentGap()
    {
        QFETCH(int, window);
        QFETCH(bool, visible);
        QFETCH(QString, sentence);
        ProfileFixture fixture;
        // The original contains "goes", the fixture's wrong word, so the example has something to
        // strike through.
        fixture.addMistake(QStringLiteral("articles"), 10, 2, QStringLiteral("She goes to school"));
        auto model = fixture.makeModel();
        model->setWindowDays(window);
        OverviewPageModel &page = *model->overview();
        QCOMPARE(page.gapVisible(), visible);
        QCOMPARE(page.gapSentence(), sentence);
        // The same check serves both rows: the struck word must be there when the gap is visible
        // and missing when it is hidden.
        QCOMPARE(page.gapExample().contains(QStringLiteral("goes</s>")), visible);
    }

    void todayRows_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<std::optional<QString>>("app");
        QTest::addColumn<QString>("struck");
        QTest::addColumn<QString>("meta");
        QTest::newRow("a fix") << "I goes home." << std::optional<QString>("Mail") << "I goes home."
                               << QString::fromUtf8("Mail \u00B7 10:00");
        // An original equal to the corrected text leaves nothing to strike, so the row's original
        // is blank instead of showing the sentence twice.
        QTest::newRow("nothing to fix") << "I go home." << std::optional<QString>("Mail") << ""
                                        << QString::fromUtf8("Mail \u00B7 10:00");
        QTest::newRow("no original") << "" << std::optional<QString>() << "" << "10:00";
    }
    void todayRows()
    {
        QFETCH(QString, original);
        QFETCH(std::optional<QString>, app);
        QFETCH(QString, struck);
        QFETCH(QString, meta);
        ProfileFixture fixture;
        auto event = fixture.addEvent(0, QStringLiteral("check"), QStringLiteral("I go home."), app);
        // The field is changed after the insert but before makeModel saves, so the model's first
        // read already sees it.
        event->original = original;
        auto model = fixture.makeModel();
        model->select(QStringLiteral("today"));
        const QVariantMap row = model->today()->rows().first().toMap();
        QCOMPARE(row.value("corrected").toString(), QStringLiteral("I go home."));
        QCOMPARE(row.value("original").toString(), struck);
        QCOMPARE(row.value("meta").toString(), meta);
        // The icon of the application the check came from, the generic one without it.
        QCOMPARE(row.value("appID").toString(), QString());
        event->sourceBundleID = QStringLiteral("org.gnome.Evolution");
        QVERIFY(fixture.context().save());
        // The rows are fetched again after the save, because the map read earlier is a copy and
        // can't change.
        QCOMPARE(model->today()->rows().first().toMap().value("appID").toString(),
                 QStringLiteral("org.gnome.Evolution"));
    }

    void todayActions()
    {
        ProfileFixture fixture;
        QStringList copied;
        QList<RecentCheck> retried;
        // The routes are filled before makeModel hands them to the view model.
        fixture.routes.copyText = [&](const QString &text) { copied.append(text); };
        fixture.routes.tryAgainFromMemory = [&](const RecentCheck &check) { retried.append(check); };
        fixture.addEvent(0, QStringLiteral("check"), QStringLiteral("First fix."), QStringLiteral("Mail"), 9);
        auto newest = fixture.addEvent(0, QStringLiteral("check"), QStringLiteral("Second fix."), QStringLiteral("Mail"), 11);
        auto model = fixture.makeModel();
        model->select(QStringLiteral("today"));
        TodayPageModel &page = *model->today();
        // The newest check comes first, although the 9:00 one was stored first. copy and tryAgain
        // take an index in this displayed order, so copy(1) yields the older "First fix."
        QCOMPARE(ProfileFixture::field(page.rows(), "corrected"), (QStringList{"Second fix.", "First fix."}));
        page.copy(1);
        QCOMPARE(copied, QStringList{"First fix."});
        page.tryAgain(0);
        QCOMPARE(retried.size(), 1);
        QCOMPARE(retried.first().corrected, QStringLiteral("Second fix."));
        // The id travels as text: the event's UUID in upper case without braces. Another form
        // would not match a comparison by text.
        QCOMPARE(retried.first().id, newest->id->toString(QUuid::WithoutBraces).toUpper());
    }

    void todayWithoutChecks()
    {
        ProfileFixture fixture;
        // A check from yesterday gives the overview content but must leave this page empty, with
        // no page title.
        fixture.addEvent(1);
        auto model = fixture.makeModel();
        model->select(QStringLiteral("today"));
        QVERIFY(model->today()->isEmpty());
        QCOMPARE(model->pageTitle(), QString());
        QCOMPARE(model->today()->emptyTitle(), QStringLiteral("Nothing checked today"));
    }

    void chunkBank_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::newRow("Turkish") << "tr" << "Turkish";
        QTest::newRow("Spanish") << "es" << "Spanish";
    }
    void chunkBank()
    {
        QFETCH(QString, language);
        QFETCH(QString, name);
        ProfileFixture fixture;
        // The language is set before the model is built. The result of fromRawValue is
        // dereferenced unchecked, so the table may only hold codes it knows.
        fixture.prefs->setNativeLanguage(*NativeLanguage::fromRawValue(language));
        auto model = fixture.makeModel();
        model->select(QStringLiteral("chunks"));
        ChunkBankPageModel &page = *model->chunkBank();
        QVERIFY(page.isEmpty());
        QCOMPARE(page.emptyText(), QStringLiteral("Write a message in %1. %2 gives you the English and saves one phrase here.")
                                     .arg(name, Brand::name()));
        QCOMPARE(page.columns(), (QStringList{"English", name, "Next review"}));

        // These chunks arrive while the model is already in use, and the page has to go from empty
        // to two rows after the save. "as soon as" is inserted first but is older and due later,
        // so a list in insertion order would fail the check below.
        fixture.addChunk(QStringLiteral("as soon as"), 3)->createdAt = ProfileFixture::daysAgo(5);
        fixture.addChunk(QStringLiteral("by the way"), 1);
        QVERIFY(fixture.context().save());
        QCOMPARE(ProfileFixture::field(page.rows(), "english"), (QStringList{"by the way", "as soon as"}));
        QCOMPARE(ProfileFixture::field(page.rows(), "nextReview"), (QStringList{"tomorrow", "in 3 days"}));
        QCOMPARE(model->pageTitle(), QStringLiteral("Chunk bank"));
    }
};

FEXLO_TEST(ProfilePagesTest)
#include "ProfilePagesTest.moc"
