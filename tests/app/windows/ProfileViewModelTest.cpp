/*
 * Checks the model behind the profile window: its page rows and badges, the mistake categories of
 * a chosen period, and which page belongs to the selected tag. A test builds a ProfileFixture,
 * adds the records it needs, makes the model and reads it through its getters;
 * ProfileFixture::field pulls one key out of the rows so that they compare as a QStringList. The
 * model is driven by select, setWindowDays, appear and startPageRequested, and also from outside,
 * by a save or a changed language preference. Tag and page kind are checked apart, because a tag
 * can stay selected while another page is shown for it.
 */
#include "app/windows/OverviewPageModel.h"
#include "app/windows/ProfileViewModel.h"
#include "core/text/RuleCatalog.h"
#include "tests/app/windows/ProfileFixture.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

#include <utility>

class ProfileViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newStore()
    {
        ProfileFixture fixture;
        auto model = fixture.makeModel();
        QCOMPARE(ProfileFixture::field(model->pageRows(), "title"), (QStringList{"Today", "Overview", "Chunk bank"}));
        QCOMPARE(ProfileFixture::field(model->pageRows(), "badge"), (QStringList{"0", "0", "0"}));
        QCOMPARE(model->sectionTitle(), QStringLiteral("Last 30 days"));
        QCOMPARE(model->noMistakesText(), QStringLiteral("No mistakes yet"));
        QVERIFY(model->categoryRows().isEmpty());
        QCOMPARE(model->selectedTag(), QStringLiteral("overview"));
        QCOMPARE(model->pageKind(), QStringLiteral("overview"));
        QCOMPARE(model->pageTitle(), QString()); // the invitation has no title
    }

    void badgesCountTodaysChecksAndChunks()
    {
        ProfileFixture fixture;
        fixture.addEvent(0);
        fixture.addEvent(0, QStringLiteral("say"));
        fixture.addEvent(0, QStringLiteral("check"), std::nullopt); // nothing corrected: left out
        fixture.addEvent(1);
        fixture.addChunk(QStringLiteral("by the way"));
        fixture.addChunk(QStringLiteral("as soon as"));
        auto model = fixture.makeModel();
        // The first 2 is the default event plus the "say" one; the uncorrected event and the one
        // made with 1 do not count. The last 2 is the two chunks.
        QCOMPARE(ProfileFixture::field(model->pageRows(), "badge"), (QStringList{"2", "0", "2"}));
        model->select(QStringLiteral("today"));
        QCOMPARE(model->pageKind(), QStringLiteral("today"));
        QCOMPARE(model->pageTitle(), QStringLiteral("Today"));
    }

    void periodChangesTheCategories()
    {
        ProfileFixture fixture;
        fixture.addMistake(QStringLiteral("articles"), 2, 3);
        fixture.addMistake(QStringLiteral("verb_tense"), 20, 5);
        auto model = fixture.makeModel();
        // Rows are ordered by count, not by insertion or recency: verb_tense was added second and
        // lies 20 days back, but its 5 beats 3.
        QCOMPARE(ProfileFixture::field(model->categoryRows(), "tag"), (QStringList{"category:verb_tense", "category:articles"}));
        QCOMPARE(ProfileFixture::field(model->categoryRows(), "badge"), (QStringList{"5", "3"}));
        QCOMPARE(model->noMistakesText(), QString());

        model->select(QStringLiteral("category:verb_tense"));
        QCOMPARE(model->pageKind(), QStringLiteral("category"));
        // At 7 days the mistake 20 days back falls out and the one 2 days back stays.
        model->setWindowDays(7);
        QCOMPARE(model->sectionTitle(), QStringLiteral("Last 7 days"));
        QCOMPARE(ProfileFixture::field(model->categoryRows(), "tag"), (QStringList{"category:articles"}));
        // Losing its row does not deselect a category. The page turns to "noCategory" instead, so
        // going back to 30 days brings the category page back without another select.
        QCOMPARE(model->selectedTag(), QStringLiteral("category:verb_tense"));
        QCOMPARE(model->pageKind(), QStringLiteral("noCategory"));
        QCOMPARE(model->noCategoryTitle(), QStringLiteral("No mistakes of this type"));
        model->setWindowDays(30);
        QCOMPARE(model->pageKind(), QStringLiteral("category"));
    }

    void categoryRowsFollowTheExplanationLanguage()
    {
        ProfileFixture fixture;
        fixture.addMistake(QStringLiteral("articles"), 2);
        fixture.prefs->setExplainIn(ExplainLanguage::en);
        auto model = fixture.makeModel();
        QCOMPARE(ProfileFixture::field(model->categoryRows(), "title"),
                 QStringList{RuleCatalog::label(QStringLiteral("articles"), ExplainLanguage::en)});
        // Changed while the model is alive: the titles must follow without a new model. Taking the
        // expected text from RuleCatalog keeps the test valid when a label is reworded.
        fixture.prefs->setExplainIn(ExplainLanguage::native);
        QCOMPARE(ProfileFixture::field(model->categoryRows(), "title"),
                 QStringList{RuleCatalog::label(QStringLiteral("articles"), ExplainLanguage::native)});
    }

    void noSelectionShowsTheOverview()
    {
        ProfileFixture fixture;
        auto model = fixture.makeModel();
        model->select(QStringLiteral("chunks"));
        QCOMPARE(model->pageKind(), QStringLiteral("chunks"));
        model->select(QString());
        // The empty tag is kept as it is; just the page falls back to the overview.
        QCOMPARE(model->selectedTag(), QString());
        QCOMPARE(model->pageKind(), QStringLiteral("overview"));
    }

    void startPageIsTakenOnceAndCleared()
    {
        ProfileFixture fixture;
        std::optional<ProfilePage> request = ProfilePage::today();
        int takes = 0;
        // std::exchange hands the request out and leaves nullopt, so one request can be taken
        // once. The counter also goes up for calls that find nothing.
        fixture.routes.takeStartPage = [&] {
            ++takes;
            return std::exchange(request, std::nullopt);
        };
        auto model = fixture.makeModel();
        QCOMPARE(model->selectedTag(), QStringLiteral("overview")); // built at the overview
        model->appear();
        QCOMPARE(model->selectedTag(), QStringLiteral("today"));
        QVERIFY(!request);

        // The user moves on; a later request while open switches the page.
        model->select(QStringLiteral("chunks"));
        request = ProfilePage::forCategory(QStringLiteral("articles"));
        // An open window learns of a new request through this call, not through appear. The store
        // holds no mistakes, hence "noCategory" below.
        model->startPageRequested();
        QCOMPARE(model->selectedTag(), QStringLiteral("category:articles"));
        QCOMPARE(model->pageKind(), QStringLiteral("noCategory"));

        // Brought to the front without a request: the user's page stays.
        model->select(QStringLiteral("chunks"));
        model->appear();
        QCOMPARE(model->selectedTag(), QStringLiteral("chunks"));
        // The three takes are the first appear, startPageRequested and the second appear, which
        // got nullopt. Building the model took none.
        QCOMPARE(takes, 3);
    }

    void aSaveIsShownAtOnce()
    {
        ProfileFixture fixture;
        auto model = fixture.makeModel();
        QCOMPARE(model->overview()->hasContent(), false);
        fixture.addEvent(0);
        fixture.addChunk(QStringLiteral("on my way"));
        // No method of the model is called between adding the records and reading the badges, so
        // the new values come from the model's own reaction to the stored data.
        QVERIFY(fixture.context().save());
        QCOMPARE(ProfileFixture::field(model->pageRows(), "badge"), (QStringList{"1", "0", "1"}));
        QCOMPARE(model->overview()->hasContent(), true);
    }

    // Only the last 14 days of checks are read, yet a history of older checks alone is
    // still something to show.
    void olderChecksAloneStillGiveTheOverview()
    {
        ProfileFixture fixture;
        // 40 days back lies outside the 30-day period too, so the categories' window cannot be
        // what makes the overview appear.
        fixture.addEvent(40);
        QVERIFY(fixture.context().save());
        auto model = fixture.makeModel();
        QCOMPARE(model->overview()->hasContent(), true);
    }

    void periodAcceptsOnlySevenOrThirty_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("kept");
        QTest::newRow("7") << 7 << 7;
        QTest::newRow("30") << 30 << 30;
        // A refused value leaves the period as it was, and a new model starts at 30.
        QTest::newRow("14 is not a choice") << 14 << 30;
    }
    void periodAcceptsOnlySevenOrThirty()
    {
        QFETCH(int, days);
        QFETCH(int, kept);
        ProfileFixture fixture;
        auto model = fixture.makeModel();
        model->setWindowDays(days);
        QCOMPARE(model->windowDays(), kept);
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included here,
// after the class.
FEXLO_TEST(ProfileViewModelTest)
#include "ProfileViewModelTest.moc"
