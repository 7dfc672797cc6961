/*
 * Checks the window that asks for consent before text goes to AI services: its wording, the list
 * of services, and what each answer does. An answer, by button or by key, stores the consent
 * version and the fact that the question was asked, then calls the shell's routes in a fixed
 * order. The fixture records those calls as lines of text, so a test compares both the stored
 * values and the order of the calls.
 */
#include "app/windows/AIConsent.h"
#include "app/windows/ConsentViewModel.h"
#include "core/client/Brand.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/TestRegistry.h"

class ConsentViewModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void texts()
    {
        QCOMPARE(ConsentViewModel::windowTitle(), QStringLiteral("AI services"));
        QCOMPARE(ConsentViewModel::title(), QStringLiteral("Before your first fix"));
        QCOMPARE(ConsentViewModel::lead(), QStringLiteral("To fix your messages, Quendix sends them to these AI services:"));
        QCOMPARE(ConsentViewModel::footnotes(),
                 (QStringList{"When you hold the mic, your voice is turned into text on Quendix's own server, not by "
                              "these services.",
                              "Nothing is used for ads or sold. You can delete your data any time in Settings."}));
        QCOMPARE(ConsentViewModel::privacyLink(),
                 QStringLiteral("<a href=\"https://quendix.invalid/privacy\">Privacy policy</a>"));
        QCOMPARE(ConsentViewModel::notNowText(), QStringLiteral("Not now"));
        QCOMPARE(ConsentViewModel::agreeText(), QStringLiteral("Agree and Continue"));
    }

    void theServicesInOrder()
    {
        // The full list is spelled out here, so a service added, dropped, moved or reworded fails
        // the test until the expected text is changed too.
        const QList<AIConsent::Service> expected{
            {"OpenAI (via Microsoft Azure)", "The text you ask to fix. It writes the fix and the short lesson."},
            {"Anthropic", "The fixed English, to write the meaning in your language under each phrase in Listen."},
            {"ElevenLabs", "The fixed English, to read it aloud when you tap Listen."},
        };
        QCOMPARE(AIConsent::services(), expected);
        // The view gets the same services as maps with the keys "name" and "gets"; one field of
        // each kind is compared as a sample.
        const QVariantList shown = ConsentViewModel::services();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.at(1).toMap().value("name").toString(), QStringLiteral("Anthropic"));
        QCOMPARE(shown.at(2).toMap().value("gets").toString(), expected.at(2).gets);
    }

    // Each way of answering: what it writes and what it asks of the shell, in order.
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("storedVersion");
        QTest::addColumn<QStringList>("calls");
        // The window closes before the router looks again, and the text check comes last, only
        // after an agreement.
        const QStringList agreed{"close consent", "refresh router", "check text"};
        QTest::newRow("agree") << "agree" << 1 << agreed;
        QTest::newRow("return agrees") << "return" << 1 << agreed;
        // Qt reports this key with the keypad modifier, which must not count as a held modifier
        // the way Control does.
        QTest::newRow("keypad enter agrees") << "enter" << 1 << agreed;
        const QStringList notNow{"close consent", "refresh router"};
        QTest::newRow("not now") << "notNow" << 0 << notNow;
        QTest::newRow("escape is not now") << "escape" << 0 << notNow;
    }
    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(int, storedVersion);
        QFETCH(QStringList, calls);
        FirstRunFixture f;
        // An earlier answer is replaced.
        f.prefs.setAiConsentVersion(storedVersion == 1 ? 0 : 1);
        ConsentViewModel consent(f.prefs, f.routes());
        if (answer == "agree")
            consent.agree();
        else if (answer == "notNow")
            consent.notNow();
        else if (answer == "return")
            QVERIFY(consent.handleKey(Qt::Key_Return, 0));
        else if (answer == "escape")
            QVERIFY(consent.handleKey(Qt::Key_Escape, 0));
        else
            QVERIFY(consent.handleKey(Qt::Key_Enter, Qt::KeypadModifier));
        QCOMPARE(f.prefs.aiConsentVersion(), storedVersion);
        // True after "not now" as well: version 0 with this flag set means refused, without it not
        // yet asked.
        QVERIFY(f.prefs.aiConsentAsked());
        // Read once more from the stored defaults, so a value that only changed in memory doesn't
        // pass.
        QCOMPARE(f.stored("aiConsentVersion").toInt(), storedVersion);
        QCOMPARE(f.stored("aiConsentAsked").toBool(), true);
        QCOMPARE(f.calls, calls);
    }

    void otherKeysAndModifiedReturnDoNothing()
    {
        FirstRunFixture f;
        ConsentViewModel consent(f.prefs, f.routes());
        QVERIFY(!consent.handleKey(Qt::Key_A, 0));
        // The two keys that answer do so only when pressed alone; with Control or Shift they are
        // left unhandled, and nothing is called.
        QVERIFY(!consent.handleKey(Qt::Key_Return, Qt::ControlModifier));
        QVERIFY(!consent.handleKey(Qt::Key_Escape, Qt::ShiftModifier));
        QVERIFY(f.calls.isEmpty());
        QVERIFY(!f.prefs.aiConsentAsked());
        // The key must not be written at all, not even as false.
        QVERIFY(!f.defaults->contains("aiConsentAsked"));
    }

    void closingFromTheCallbackIsSafe()
    {
        // The shell may destroy the window, and the view model with it, while closing.
        FirstRunFixture f;
        // The routes are needed to build the view model, so the callback captures this pointer by
        // reference and finds the object through it when called.
        ConsentViewModel *consent = nullptr;
        FirstRunRoutes routes = f.routes();
        // Replaces the fixture's own route, so it has to record the call itself to keep the list
        // complete.
        routes.closeConsent = [&] {
            f.calls << QStringLiteral("close consent");
            delete consent;
        };
        consent = new ConsentViewModel(f.prefs, routes);
        // The object is deleted inside the first of the three calls, while agree() is still
        // running. The other two are expected all the same, so whatever agree() uses after closing
        // must not belong to the object.
        consent->agree();
        QCOMPARE(f.calls, (QStringList{"close consent", "refresh router", "check text"}));
    }

    void onlyThePrivacyAddressOpens()
    {
        FirstRunFixture f;
        ConsentViewModel consent(f.prefs, f.routes());
        // The link is compared with the privacy address, not just passed on: any other one opens
        // nothing.
        consent.openLink(QStringLiteral("https://elsewhere.invalid/"));
        QVERIFY(f.calls.isEmpty());
        consent.openLink(Brand::privacyURL().toString());
        QCOMPARE(f.calls, QStringList{"open https://quendix.invalid/privacy"});
    }
};

FEXLO_TEST(ConsentViewModelTest)
#include "ConsentViewModelTest.moc"
