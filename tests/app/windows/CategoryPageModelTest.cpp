/*
 * Checks the page that shows one category of mistakes: its bar chart, its example sentences and
 * the feedback sent about them. Each test puts mistakes into a fixture by age in days and count,
 * makes the model, selects the category and reads the page as lists of maps, the form a view gets.
 * Feedback goes through a route that the test supplies and is confirmed for a while on a clock
 * that the test moves by hand.
 */
#include "app/windows/CategoryPageModel.h"
#include "app/windows/ProfileViewModel.h"
#include "tests/app/windows/ProfileFixture.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

namespace {

// The same word follows "category:" in the selections below; the two must agree, or the page would
// show a category without these mistakes.
const QString category = QStringLiteral("articles");

} // namespace

class CategoryPageModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chart_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("bars");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("trend");
        QTest::addColumn<QStringList>("lastCounts");
        // Today's 1 and the 3 of two days ago make 4. The one of nine days ago falls in the seven
        // days before, hence "up from 1".
        QTest::newRow("7 days") << 7 << 7 << "7 days ago" << "4 times in 7 days, up from 1."
                                << QStringList{"0", "3", "0", "1"};
        // Here the one of nine days ago is inside the window, so the sum is 5; nothing lies before
        // it, and the sentence makes no comparison.
        QTest::newRow("30 days") << 30 << 30 << "30 days ago" << "5 times in 30 days."
                                 << QStringList{"0", "3", "0", "1"};
    }
    void chart()
    {
        QFETCH(int, window);
        QFETCH(int, bars);
        QFETCH(QString, first);
        QFETCH(QString, trend);
        QFETCH(QStringList, lastCounts);
        ProfileFixture fixture;
        fixture.addMistake(category, 0, 1);
        fixture.addMistake(category, 2, 3);
        fixture.addMistake(category, 9, 1);
        auto model = fixture.makeModel();
        model->setWindowDays(window);
        model->select(QStringLiteral("category:articles"));
        // A reference into the model, which has to stay alive as long as the page is used.
        CategoryPageModel &page = *model->category();
        QCOMPARE(page.bars().size(), bars);
        QCOMPARE(page.firstAxisLabel(), first);
        QCOMPARE(page.lastAxisLabel(), QStringLiteral("Today"));
        QCOMPARE(page.trendSentence(), trend);
        // The last bar is today, so the last four are 3, 2, 1 and 0 days ago: counts 0, 3, 0, 1.
        // Days without mistakes keep their bar.
        QCOMPARE(ProfileFixture::field(page.bars(), "count").mid(bars - 4), lastCounts);
        QCOMPARE(ProfileFixture::field(page.bars(), "filled").mid(bars - 4), (QStringList{"false", "true", "false", "true"}));
        // The bar of two days ago has the highest count, 3, and the others are measured against
        // it, so its fraction is 1.
        QCOMPARE(page.bars().at(bars - 3).toMap().value("fraction").toDouble(), 1.0);
        QCOMPARE(page.chartName(), QStringLiteral("%1 mistakes in %2 days").arg(window == 7 ? 4 : 5).arg(window));
    }

    // One mistake is written in the singular, in the sentence and in the chart's name.
    void oneMistakeIsSingular()
    {
        ProfileFixture fixture;
        fixture.addMistake(category, 2, 1);
        auto model = fixture.makeModel();
        model->setWindowDays(7);
        model->select(QStringLiteral("category:articles"));
        CategoryPageModel &page = *model->category();
        QCOMPARE(page.trendSentence(), QStringLiteral("1 time in 7 days."));
        QCOMPARE(page.chartName(), QStringLiteral("1 mistake in 7 days"));
    }

    void exampleRows()
    {
        ProfileFixture fixture;
        // The arguments after the category are the age in days, the count, the sentence, the app
        // and the run the sentence came from.
        fixture.addMistake(category, 3, 3, QStringLiteral("He goes home"), QStringLiteral("App"),
                           QStringLiteral("run-1"));
        // No app and a count of 1: both parts drop out of the detail line together with their
        // separators, leaving "5 days ago".
        fixture.addMistake(category, 5, 1, QStringLiteral("It goes well"), std::nullopt);
        auto model = fixture.makeModel();
        model->select(QStringLiteral("category:articles"));
        CategoryPageModel &page = *model->category();
        QCOMPARE(page.examplesHeading(), QStringLiteral("From your sentences"));
        QCOMPARE(ProfileFixture::field(page.examples(), "detail"),
                 (QStringList{QString::fromUtf8("App \u00B7 3 days ago \u00B7 3\u00D7"), "5 days ago"}));
        // Without a route to send it, no example offers feedback.
        QCOMPARE(ProfileFixture::field(page.examples(), "canSendFeedback"), (QStringList{"false", "false"}));
        QVERIFY(page.feedbackChoices().isEmpty());
    }

    void feedbackConfirmsForThreeSeconds_data()
    {
        // 0, 1 and 2 choose the outcome that the route below returns.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("confirmation");
        QTest::newRow("sent") << 0 << "Thanks, added to tests";
        QTest::newRow("queued") << 1 << QString::fromUtf8("Thanks \u00B7 will send when the server is back");
        QTest::newRow("rejected") << 2 << "Couldn't send: unknown run";
    }
    void feedbackConfirmsForThreeSeconds()
    {
        QFETCH(int, outcome);
        QFETCH(QString, confirmation);
        ProfileFixture fixture;
        QList<std::pair<QString, QString>> sent;
        // The route notes each call and finishes without waiting for anything, so the confirmation
        // can be compared straight after sendFeedback().
        fixture.routes.sendFeedback = [&](const QString &runID, FeedbackVerdict verdict) -> QCoro::Task<FeedbackOutcome> {
            sent.append({runID, verdict.rawValue()});
            co_return outcome == 0   ? FeedbackOutcome::sent()
                   : outcome == 1 ? FeedbackOutcome::queued()
                                  : FeedbackOutcome::rejected(QStringLiteral("unknown run"));
        };
        fixture.addMistake(category, 1, 1, QStringLiteral("He goes home"), QStringLiteral("Mail"),
                           QStringLiteral("run-1"));
        // This mistake has no run. Feedback is sent under a run's ID, so its row can't offer any,
        // even though the route exists.
        fixture.addMistake(category, 2, 1, QStringLiteral("It goes well"), QStringLiteral("Mail"));
        auto model = fixture.makeModel();
        model->select(QStringLiteral("category:articles"));
        CategoryPageModel &page = *model->category();
        QCOMPARE(ProfileFixture::field(page.examples(), "canSendFeedback"), (QStringList{"true", "false"}));
        QCOMPARE(ProfileFixture::field(page.feedbackChoices(), "verdict"),
                 (QStringList{"missed_mistake", "bad_fix", "wrong_meaning", "good"}));

        // Called although the row offers no feedback: the model has to refuse by itself, and the
        // list of sent calls below would show a slip.
        page.sendFeedback(1, QStringLiteral("bad_fix")); // no run: nothing to send
        page.sendFeedback(0, QStringLiteral("bad_fix"));
        QCOMPARE(sent, (QList<std::pair<QString, QString>>{{"run-1", "bad_fix"}}));
        QCOMPARE(ProfileFixture::field(page.examples(), "confirmation"), (QStringList{confirmation, ""}));
        // 2900 ms and then 100 ms more bracket the limit: still shown at 2.9 s, gone at 3.0 s.
        fixture.clock.advance(std::chrono::milliseconds(2900));
        QCOMPARE(ProfileFixture::field(page.examples(), "confirmation"), (QStringList{confirmation, ""}));
        fixture.clock.advance(std::chrono::milliseconds(100));
        // The clearing may need a turn of the event loop after the clock has moved, so this
        // comparison is retried.
        QTRY_COMPARE(ProfileFixture::field(page.examples(), "confirmation"), (QStringList{"", ""}));
    }

    void confirmationStaysWithItsExample()
    {
        ProfileFixture fixture;
        fixture.routes.sendFeedback = [](const QString &, FeedbackVerdict) -> QCoro::Task<FeedbackOutcome> {
            co_return FeedbackOutcome::sent();
        };
        fixture.addMistake(category, 1, 1, QStringLiteral("He goes home"), QStringLiteral("Mail"),
                           QStringLiteral("run-1"));
        auto model = fixture.makeModel();
        model->select(QStringLiteral("category:articles"));
        CategoryPageModel &page = *model->category();
        page.sendFeedback(0, QStringLiteral("good"));

        // A newer sentence of the category arrives while the confirmation shows.
        fixture.addMistake(category, 0, 1, QStringLiteral("She goes out"), QStringLiteral("Mail"),
                           QStringLiteral("run-2"));
        // Saving is what brings the new mistake to the open page; the page object stays the same.
        QVERIFY(fixture.context().save());
        QCOMPARE(page.examples().size(), 2);
        // The newer sentence takes row 0 and the confirmed one moves to row 1. A confirmation kept
        // by row number would now stand beside the wrong sentence.
        QCOMPARE(ProfileFixture::field(page.examples(), "confirmation"), (QStringList{"", "Thanks, added to tests"}));
        // Taken from the model, so this test holds if the time is changed; the test above pins it
        // to three seconds.
        fixture.clock.advance(CategoryPageModel::confirmationTime);
        QTRY_COMPARE(ProfileFixture::field(page.examples(), "confirmation"), (QStringList{"", ""}));
    }
};

FEXLO_TEST(CategoryPageModelTest)
#include "CategoryPageModelTest.moc"
