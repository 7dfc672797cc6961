/*
 * Puts sample corrections into the session of an AppModelFixture and checks what they leave there,
 * in the store and in the panel's status line. Tests that need a correction go through stage(),
 * which hands stageCorrection the model's main context and the fixture's clock, so session and
 * store are filled in one call. The scene changes, such as didYouMeanPicked or meaningOfCheck,
 * then edit the session's current result, so staging has to come before them. The status line test
 * also connects a panel adapter to the session before it stages.
 */
#include "app/panel/BottomBarModel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelSessionAdapter.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/panel/StatusLineModel.h"
#include "app/qa/ScreenshotFixtures.h"
#include "app/store/StoreQueries.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/TestRegistry.h"

// The staged corrections of screenshot mode and the changes each scene makes to them.
class ScreenshotFixturesTest : public QObject
{
    Q_OBJECT

    static void stage(AppModelFixture &app, const QString &input, bool offline,
                      std::optional<QString> sourceApp = QStringLiteral("Slack"))
    {
        // Staging has to replace this count with its own. The 9 differs from the 4 expected later,
        // so a staging that left the count alone would fail.
        app.session().setSeenCount(9);
        ScreenshotFixtures::stageCorrection(app.session(), input, app.model->container().mainContext(), offline,
                                            sourceApp, app.clock.now());
    }

private Q_SLOTS:
    // The expected mode follows from the input alone: both English texts count as a check and the
    // Turkish one as say it, with no mode passed to stage().
    void stagesTheOfflineAnswerAsAFinishedRun_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("mode");
        QTest::newRow("check, online") << "yesterday i go to office and my manager say me the meeting is cancel"
                                       << false << int(InputMode::check);
        QTest::newRow("check, offline") << "you are coming tomorrow?" << true << int(InputMode::check);
        QTest::newRow("say it") << "eglenmene bak canim, yarin konusuruz ❤️" << false << int(InputMode::say);
    }
    void stagesTheOfflineAnswerAsAFinishedRun()
    {
        QFETCH(QString, input);
        QFETCH(bool, offline);
        QFETCH(int, mode);
        AppModelFixture app;
        stage(app, input, offline);

        CorrectionSession &session = app.session();
        QVERIFY(session.phase().is(CorrectionPhase::Kind::done));
        QCOMPARE(int(session.mode()), mode);
        QVERIFY(session.result());
        // A finished run has streamed its whole answer, so the streamed text and the corrected
        // text match right after staging.
        QCOMPARE(session.streamed(), session.result()->corrected);
        QCOMPARE(session.usedOffline(), offline);
        QCOMPARE(session.seenCount(), 4);
        // Other fixes come only along with a main mistake. A result without one has to have an
        // empty list, not the sample one.
        if (session.result()->mistake)
            QCOMPARE(session.result()->otherFixes, ScreenshotFixtures::sampleOtherFixes());
        else
            QVERIFY(session.result()->otherFixes.isEmpty());
        // The service was never asked.
        QVERIFY(app.liveAPI->calls.isEmpty());
        QVERIFY(app.offlineAPI->calls.isEmpty());

        ModelContext &context = app.model->container().mainContext();
        const auto events = allEvents(context);
        // One staging makes exactly one event, which keeps the input word for word and the app
        // name given to stage().
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.first()->original, input);
        QCOMPARE(events.first()->sourceApp, QStringLiteral("Slack"));
        // A mistake from the offline answer is still marked for sync, one from the online answer
        // is not. An input that stores no mistake passes here without a comparison.
        for (const auto &mistake : allMistakes(context))
            QCOMPARE(mistake->needsSync, offline);
        // Staging saves what it inserts. A pending change here would mean that the rows exist only
        // in the context.
        QVERIFY(!context.hasChanges());
    }

    // The staged check is in the store by the time the run shows as done, as a real run's
    // is: the panel reads the drill membership then.
    void theStagedCheckShowsInTheDrill_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("offline");
        QTest::newRow("mixed") << "one day i'm waiting to you in istanbul. demek istedigim: seni istanbulda gormek istiyorum"
                               << false;
        QTest::newRow("question") << "you are coming tomorrow?" << false;
        QTest::newRow("offline") << "you are coming tomorrow?" << true;
    }
    void theStagedCheckShowsInTheDrill()
    {
        QFETCH(QString, input);
        QFETCH(bool, offline);
        AppModelFixture app;
        PanelViewModel panel;
        ResultViewModel result(nullptr);
        PanelInputModel field;
        BottomBarModel bar;
        PanelSessionAdapter::Services services;
        // The adapter gets the same clock and store that staging uses, so the row it looks up is
        // the one just staged.
        services.clock = &app.clock;
        services.store = &app.model->container();
        // Built before the staging, so that the adapter is already attached to the session when
        // the phase turns to done. Built afterwards, it could not show whether the row was stored
        // in time.
        PanelSessionAdapter adapter(app.session(), app.model->prefs(),
                                    PanelSessionAdapter::Views{&panel, &result, &field, &bar}, std::move(services));
        // Staging sets neither the source nor the input, so the test gives the session both first,
        // as they would stand before a real run.
        app.session().reset(SourceContext{QStringLiteral("WhatsApp"), QStringLiteral("net.whatsapp.WhatsApp"), 0, true});
        app.session().setInput(input);
        stage(app, input, offline, QStringLiteral("WhatsApp"));
        // The drill line is about a mistake, so a result without one fails here and not as a
        // puzzling text mismatch below.
        QVERIFY(app.session().result() && app.session().result()->mistake);
        // The "4th" agrees with the count of 4 that staging puts in place of the 9 from stage().
        QCOMPARE(StatusLineModel::lineFor(adapter.state()).text, QStringLiteral("Saved to your drill · 4th time"));
    }

    void stagingLeavesInputAndSourceAlone()
    {
        AppModelFixture app;
        const SourceContext slack{QStringLiteral("Slack"), QStringLiteral("com.tinyspeck.slackmacgap"), 0, true};
        app.session().reset(slack);
        // Differs from the staged text, so that an overwritten input would show.
        app.session().setInput(QStringLiteral("typed"));
        stage(app, QStringLiteral("he is a good"), false);
        QCOMPARE(app.session().input(), QStringLiteral("typed"));
        QCOMPARE(app.session().source(), slack);
    }

    void pickedAlternativeBecomesTheFix()
    {
        AppModelFixture app;
        stage(app, QStringLiteral("he is a good"), false);
        // The pick moves the chosen index and the corrected text together, while the list of
        // alternatives stays in the result.
        ScreenshotFixtures::didYouMeanPicked(app.session());
        QCOMPARE(app.session().result()->didYouMean, ScreenshotFixtures::alternativesPlain());
        QCOMPARE(app.session().result()->corrected, QStringLiteral("he is a good guy"));
        QCOMPARE(app.session().chosenAlternative(), 1);
    }

    void meaningOfCheckReplacesTheAnswerButNotTheStreamedText()
    {
        AppModelFixture app;
        stage(app, QStringLiteral("i saw her yesterday at the bar she look tired"), false);
        // Taken before the change, to compare with the session's streamed text after it.
        const QString streamed = app.session().streamed();
        ScreenshotFixtures::meaningOfCheck(app.session());
        const CorrectionResult result = *app.session().result();
        QCOMPARE(result.corrected, QStringLiteral("i saw her yesterday at the bar. she looked tired"));
        QCOMPARE(result.mistake->fix, QStringLiteral("looked"));
        QCOMPARE(result.meaningTR, QStringLiteral("Dün onu barda gördüm, yorgun görünüyordu."));
        QCOMPARE(app.session().streamed(), streamed);
        // Shows that the new answer really differs from the streamed text. If both were equal, the
        // comparison above could not tell a kept text from a replaced one.
        QVERIFY(app.session().streamed() != result.corrected);

        // Works on the result that meaningOfCheck left: its meaning is replaced by the one for the
        // alternatives.
        ScreenshotFixtures::meaningOfDidYouMean(app.session());
        QCOMPARE(app.session().result()->didYouMean, ScreenshotFixtures::alternativesWithMeanings());
        QCOMPARE(app.session().result()->meaningTR, QStringLiteral("O iyi."));
    }

    // Nothing is staged here, so the session has no result to edit. The changes have to return
    // without creating one.
    void resultFixturesLeaveAnEmptySessionAlone()
    {
        AppModelFixture app;
        ScreenshotFixtures::didYouMean(app.session());
        ScreenshotFixtures::meaningOfCheck(app.session());
        ScreenshotFixtures::meaningOfDidYouMean(app.session());
        QVERIFY(!app.session().result());
    }

    void readingSelectionFromSlackWithoutSelection()
    {
        AppModelFixture app;
        // Gives the session a result first, so the check that it is gone at the end means
        // something.
        stage(app, QStringLiteral("he is a good"), false);
        ScreenshotFixtures::readingSelection(app.session());
        QVERIFY(app.session().phase().is(CorrectionPhase::Kind::reading));
        // This source comes from readingSelection itself, since staging leaves the session's
        // source alone. Unlike the other Slack source above, it has no selection.
        const SourceContext source = *app.session().source();
        QCOMPARE(source.appName, QStringLiteral("Slack"));
        QCOMPARE(source.bundleID, QStringLiteral("com.tinyspeck.slackmacgap"));
        QCOMPARE(source.pid, 0);
        QVERIFY(!source.hadSelection);
        QVERIFY(app.session().input().isEmpty());
        QVERIFY(!app.session().result());
    }
};

FEXLO_TEST(ScreenshotFixturesTest)
#include "ScreenshotFixturesTest.moc"
