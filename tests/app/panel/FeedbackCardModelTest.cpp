/*
 * Checks the feedback card: the texts and the send button that follow from verdict and note, the
 * single send, the verdict it opens on, and the confirmation line for each outcome. The card is
 * driven by choosing a chip number, setting a note and submitting, and is read through its
 * getters, chips and signals. Two tests need only the card, the preset test attaches it to a
 * PanelViewModel, and the last one calls PanelFeedback alone.
 */
#include "app/panel/FeedbackCardModel.h"
#include "app/panel/PanelFeedback.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

class FeedbackCardModelTest : public QObject
{
    Q_OBJECT

    static QStringList chipTitles(const FeedbackCardModel &card)
    {
        // Each chip is a variant map, so its title is looked up by key. A missing key would give
        // an empty string and fail the comparison of titles.
        QStringList list;
        for (const QVariant &chip : card.chips())
            list.append(chip.toMap().value(QStringLiteral("title")).toString());
        return list;
    }

private Q_SLOTS:
    // QtTest runs this before each test function and each data row, so the "Turkish" in the
    // expected placeholder does not depend on what ran before.
    void init() { NativeLanguage::setCurrent(NativeLanguage::tr); }

    void textsFollowTheVerdict_data()
    {
        QTest::addColumn<int>("chip"); // 0: none chosen
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<QString>("sendTitle");
        QTest::addColumn<bool>("canSend");
        const QString plain = QStringLiteral("Note (optional) — what should it say?");
        const QString meant = QStringLiteral("I meant: … (Turkish or English)");
        QTest::newRow("nothing chosen") << 0 << "" << "Pick one" << plain << "Send" << false;
        QTest::newRow("missed a mistake") << 1 << "" << "Goes into the test set" << plain << "Send" << true;
        QTest::newRow("bad fix") << 2 << "x" << "Goes into the test set" << plain << "Send" << true;
        // Verdict 3 needs a note with more than blanks in it: " \t " counts as none, while " home
        // " is enough. Verdicts 1 and 4 can be sent with an empty note.
        QTest::newRow("wrong meaning, no note")
            << 3 << "" << "Fixes it again with your meaning" << meant << "Fix Again" << false;
        QTest::newRow("wrong meaning, blanks") << 3 << " \t " << "Fixes it again with your meaning" << meant
                                               << "Fix Again" << false;
        QTest::newRow("wrong meaning, a note") << 3 << " home " << "Fixes it again with your meaning" << meant
                                               << "Fix Again" << true;
        QTest::newRow("good") << 4 << "" << "Goes into the test set" << plain << "Send" << true;
    }
    void textsFollowTheVerdict()
    {
        QFETCH(int, chip);
        QFETCH(QString, note);
        FeedbackCardModel card;
        card.choose(chip);
        card.setNote(note);
        QTEST(card.hint(), "hint");
        QTEST(card.placeholder(), "placeholder");
        QTEST(card.sendTitle(), "sendTitle");
        QTEST(card.canSend(), "canSend");
        QCOMPARE(chipTitles(card), (QStringList{"Missed a mistake", "Bad fix", "Wrong meaning", "Good"}));
        // Exactly the chip whose number was chosen may be selected. For chip 3, the map numbered 3
        // must say true and the others false.
        for (const QVariant &row : card.chips()) {
            const QVariantMap map = row.toMap();
            QCOMPARE(map.value(QStringLiteral("selected")).toBool(), map.value(QStringLiteral("number")).toInt() == chip);
        }
    }

    void sendsOnceWithTheNoteAsTyped()
    {
        FeedbackCardModel card;
        QSignalSpy sent(&card, &FeedbackCardModel::sendRequested);
        card.submit(); // no verdict: nothing
        QCOMPARE(sent.count(), 0);
        card.choose(2);
        card.setNote(QStringLiteral("  <b>x</b> "));
        card.submit();
        // The first submit marks the card as sent, and a second one must not emit again.
        card.submit();
        QCOMPARE(sent.count(), 1);
        // Index 0 is the first emission and 1 its second argument, the note. Outer blanks and tags
        // reach the receiver unchanged, so blanks matter for canSend but the text is not trimmed.
        QCOMPARE(sent[0][1].toString(), QStringLiteral("  <b>x</b> "));
        QVERIFY(card.sent());
    }

    void opensOnThePanelsPreset()
    {
        PanelViewModel panel;
        PanelRunState state;
        state.phase = PanelPhase::done;
        state.showFeedback = true;
        state.feedbackPreset = FeedbackVerdict::badFix;
        // The panel has its state before the card is attached, so setPanel itself must pick up the
        // preset; no later change comes to announce it.
        panel.setState(state);
        FeedbackCardModel card;
        card.setPanel(&panel);
        QCOMPARE(card.verdict(), std::optional<FeedbackVerdict>(FeedbackVerdict::badFix));
        // Cancelling on the card has to arrive as a close request from the panel, so the spy sits
        // on the panel.
        QSignalSpy closed(&panel, &PanelViewModel::closeFeedbackRequested);
        card.cancel();
        QCOMPARE(closed.count(), 1);
    }

    void confirmationTexts_data()
    {
        // The kind travels as an int, so the column needs no meta-type of its own.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("sent") << int(FeedbackOutcome::Kind::sent) << "Thanks, added to tests";
        QTest::newRow("queued") << int(FeedbackOutcome::Kind::queued) << "Thanks · will send when the server is back";
        QTest::newRow("rejected") << int(FeedbackOutcome::Kind::rejected) << "Couldn't send: Run not found";
    }
    void confirmationTexts()
    {
        QFETCH(int, kind);
        // Outcomes come from factory functions, so the number is mapped back to one of them. A
        // value that is neither sent nor queued becomes rejected, whose reason is expected after
        // "Couldn't send: ".
        const FeedbackOutcome outcome = kind == int(FeedbackOutcome::Kind::sent) ? FeedbackOutcome::sent()
                                        : kind == int(FeedbackOutcome::Kind::queued)
                                            ? FeedbackOutcome::queued()
                                            : FeedbackOutcome::rejected(QStringLiteral("Run not found"));
        QTEST(PanelFeedback::confirmationText(outcome), "text");
    }
};

FEXLO_TEST(FeedbackCardModelTest)
#include "FeedbackCardModelTest.moc"
