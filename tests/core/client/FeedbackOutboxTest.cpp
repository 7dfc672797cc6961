/*
 * Checks how FeedbackOutbox queues reports, sends them and saves what waits. ScriptedFeedback
 * plays the service, noting each feedback request and giving scripted outcomes in order, and the
 * persist callback plays the settings by keeping the last list it was given. Outcomes are scripted
 * before the send that uses them. To look at the outbox while a send is out, a test sets holdNext,
 * starts the call in a coroutine, waits until the service has the request, makes its checks and
 * then resolves held. The saved and pending lists are compared again and again, since the two have
 * to agree.
 */
#include "core/client/FeedbackOutbox.h"
#include "core/models/APIError.h"
#include "core/models/TranslateStub.h"
#include "core/system/Completion.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

#include <deque>
#include <functional>
#include <stdexcept>

namespace {

// A backend whose feedback answers the test scripts, one per send, in order; every other
// operation is unused here. A send may also be held until the test lets it finish.
class ScriptedFeedback final : public FexloAPI
{
public:
    using Outcome = std::function<void()>; // returns to answer "sent", throws to fail

    QCoro::Task<bool> health(CancellationToken) override { co_return true; }
    EventStream<StreamEvent> correct(CorrectRequest) override { return std::move(EventStream<StreamEvent>::make().stream); }
    QCoro::Task<QList<DrillItem>> drill(CancellationToken) override { co_return {}; }
    QCoro::Task<DrillAnswerResult> answer(qint64, QString, CancellationToken) override
    {
        throw APIError::unreachable(QStringLiteral("unused"));
        // Never reached, but it makes this function a coroutine, so the exception is kept in the
        // task until that is awaited. A plain function would throw from the call itself.
        co_return DrillAnswerResult(false, {}, {}, {});
    }
    QCoro::Task<QList<RemoteMistake>> mistakes(CancellationToken) override { co_return {}; }
    QCoro::Task<RemoteProfile> profile(CancellationToken) override
    {
        co_return RemoteProfile(RemoteProfile::Totals(0, 0, 0, 0), {});
    }
    QCoro::Task<TranslateResult> translate(TranslateRequest request, CancellationToken) override
    {
        co_return TranslateStub::respond(request);
    }

    // Notes the request before it can wait, so received.size() == 1 tells a test that the send is
    // out. With no outcome scripted the answer is "sent".
    QCoro::Task<void> feedback(FeedbackRequest request, CancellationToken cancel) override
    {
        received.append(request);
        // Taken on arrival and not after the hold, so a second send made meanwhile cannot take
        // this one's outcome.
        Outcome outcome = answers.empty() ? Outcome([] {}) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        // Cleared before waiting, so that one send is held and later ones pass it;
        // flushLeavesTheReportThatASubmitIsSending needs this to send "a" while "r" is held.
        if (holdNext) {
            holdNext = false;
            co_await held.wait(cancel);
        }
        outcome();
    }

    void answer(Outcome outcome) { answers.push_back(std::move(outcome)); }
    void answerSent() { answer([] {}); }
    // The error is copied into the closure, which runs later, when the caller's object may be
    // gone.
    void answerError(const APIError &error) { answer([error] { throw error; }); }

    std::deque<Outcome> answers;
    QList<FeedbackRequest> received;
    bool holdNext = false;
    Completion<> held;
};

FeedbackRequest report(const QString &run, FeedbackVerdict verdict = FeedbackVerdict::good)
{
    return FeedbackRequest(run, verdict);
}

QStringList runs(const QList<FeedbackRequest> &list)
{
    QStringList out;
    for (const auto &r : list)
        out.append(r.runID);
    return out;
}

} // namespace

// Lets FeedbackOutcome travel in a QVariant, as data columns require. The macro specialises a
// template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(FeedbackOutcome)

class FeedbackOutboxTest : public QObject
{
    Q_OBJECT

    // What the application's settings hold: the last list handed to persist.
    QList<FeedbackRequest> m_saved;
    // Tells whether a save took place at all, which m_saved alone cannot when the list has not
    // changed.
    int m_saves = 0;
    std::shared_ptr<ScriptedFeedback> m_api;

    // The callback keeps this, so an outbox made with it must not outlive the fixture; each one
    // here is local to a test.
    FeedbackOutbox::Persist persist()
    {
        return [this](const QList<FeedbackRequest> &list) {
            m_saved = list;
            ++m_saves;
        };
    }
    static FeedbackOutcome submit(FeedbackOutbox &outbox, FeedbackRequest r, std::shared_ptr<FexloAPI> client)
    {
        return AsyncTest::run(outbox.submit(std::move(r), std::move(client))).value_or(FeedbackOutcome::sent());
    }

private Q_SLOTS:
    void init()
    {
        m_saved.clear();
        m_saves = 0;
        m_api = std::make_shared<ScriptedFeedback>();
    }

    void creationSendsAndSavesNothing()
    {
        FeedbackOutbox outbox({report(u"a"_qs)}, persist());
        QCOMPARE(runs(outbox.pending()), QStringList{u"a"_qs});
        QCOMPARE(m_saves, 0);
    }

    void withoutClientReportsWaitAndTheNewerOfARunWins()
    {
        FeedbackOutbox outbox({}, persist());
        QCOMPARE(submit(outbox, report(u"r1"_qs, FeedbackVerdict::good), nullptr), FeedbackOutcome::queued());
        QCOMPARE(m_saved, outbox.pending());
        QCOMPARE(submit(outbox, report(u"r2"_qs), nullptr), FeedbackOutcome::queued());
        // Replaces the waiting report of r1 and joins at the end, so the order turns from r1, r2
        // to r2, r1: a changed verdict loses its old place.
        QCOMPARE(submit(outbox, report(u"r1"_qs, FeedbackVerdict::badFix), nullptr), FeedbackOutcome::queued());
        QCOMPARE(runs(outbox.pending()), (QStringList{u"r2"_qs, u"r1"_qs}));
        QCOMPARE(outbox.pending().last().verdict, FeedbackVerdict(FeedbackVerdict::badFix));
        QCOMPARE(m_saved, outbox.pending());
        QCOMPARE(m_saves, 3);
    }

    void keepsTheNewestFifty()
    {
        FeedbackOutbox outbox({}, persist());
        // 51 reports for 50 places: "0", the oldest, is pushed out by "50".
        for (int i = 0; i < 51; ++i)
            outbox.enqueue(report(QString::number(i)));
        QCOMPARE(outbox.pending().size(), 50);
        QCOMPARE(outbox.pending().first().runID, u"1"_qs);
        QCOMPARE(outbox.pending().last().runID, u"50"_qs);
        QCOMPARE(m_saved.size(), 50);
    }

    void longerSavedListIsLeftUntilTheNextAddition()
    {
        QList<FeedbackRequest> saved;
        for (int i = 0; i < 55; ++i)
            saved.append(report(QString::number(i)));
        FeedbackOutbox outbox(saved, persist());
        QCOMPARE(outbox.pending().size(), 55);
        // The cut comes with this addition and takes the whole excess at once: 55 + 1 = 56, so "0"
        // to "5" go and "6" is the oldest left.
        outbox.enqueue(report(u"new"_qs));
        QCOMPARE(outbox.pending().size(), 50);
        QCOMPARE(outbox.pending().first().runID, u"6"_qs);
    }

    // The outcome of one send, by how it failed; a refusal drops the report, a passing
    // failure keeps it.
    void submitOutcomes_data()
    {
        QTest::addColumn<std::function<void()>>("send");
        QTest::addColumn<FeedbackOutcome>("outcome");

        auto http = [](int status) {
            return std::function<void()>([status] { throw APIError::http(status, u"code"_qs, u"msg"_qs); });
        };
        auto text = [](int status) { return APIError::http(status, u"code"_qs, u"msg"_qs).errorDescription(); };
        QTest::newRow("sent") << std::function<void()>([] {}) << FeedbackOutcome::sent();
        QTest::newRow("400") << http(400) << FeedbackOutcome::rejected(text(400));
        QTest::newRow("401") << http(401) << FeedbackOutcome::rejected(text(401));
        QTest::newRow("413") << http(413) << FeedbackOutcome::rejected(text(413));
        QTest::newRow("422") << http(422) << FeedbackOutcome::rejected(text(422));
        // 404, 408 and 429 are 4xx like the refusals above, but the report is kept, so the class
        // of the status alone does not decide.
        QTest::newRow("404") << http(404) << FeedbackOutcome::queued();
        QTest::newRow("408") << http(408) << FeedbackOutcome::queued();
        QTest::newRow("429") << http(429) << FeedbackOutcome::queued();
        QTest::newRow("500") << http(500) << FeedbackOutcome::queued();
        QTest::newRow("503") << http(503) << FeedbackOutcome::queued();
        QTest::newRow("unreachable")
            << std::function<void()>([] { throw APIError::unreachable(u"down"_qs); }) << FeedbackOutcome::queued();
        const APIError stream = APIError::stream(u"quota"_qs, u"Too many"_qs);
        QTest::newRow("stream") << std::function<void()>([stream] { throw stream; })
                                << FeedbackOutcome::rejected(stream.errorDescription());
        const APIError decoding = APIError::decoding(u"bad"_qs);
        QTest::newRow("decoding") << std::function<void()>([decoding] { throw decoding; })
                                  << FeedbackOutcome::rejected(decoding.errorDescription());
        QTest::newRow("cancelled") << std::function<void()>([] { throw OperationCancelled(); })
                                   << FeedbackOutcome::queued();
        // Exceptions of an unknown type do not leave submit; they say nothing of a refusal by the
        // service, so the report is kept.
        QTest::newRow("not a service error")
            << std::function<void()>([] { throw std::runtime_error("odd"); }) << FeedbackOutcome::queued();
    }
    void submitOutcomes()
    {
        QFETCH(std::function<void()>, send);
        QFETCH(FeedbackOutcome, outcome);
        FeedbackOutbox outbox({}, persist());
        m_api->answer(send);
        QCOMPARE(submit(outbox, report(u"r"_qs), m_api), outcome);
        const bool kept = outcome == FeedbackOutcome::queued();
        QCOMPARE(runs(outbox.pending()), kept ? QStringList{u"r"_qs} : QStringList());
        // init leaves m_saved empty, but submit saves the report before sending it, so in the rows
        // that drop it this shows that the saved copy was taken out again.
        QCOMPARE(m_saved, outbox.pending());
    }

    void sentSubmitSupersedesItsRunThenFlushesOldestFirst()
    {
        FeedbackOutbox outbox({report(u"a"_qs), report(u"run"_qs, FeedbackVerdict::badFix), report(u"b"_qs),
                               report(u"c"_qs)},
                              persist());
        m_api->answerSent();                                      // the submitted report
        m_api->answerSent();                                      // a
        m_api->answerError(APIError::unreachable(u"gone"_qs)); // b
        // The submitted report goes first. Once it is sent, the older one of the same run is
        // dropped unsent, and the flush takes a, then stops at b, so c is not tried.
        QCOMPARE(submit(outbox, report(u"run"_qs), m_api), FeedbackOutcome::sent());
        QCOMPARE(runs(m_api->received), (QStringList{u"run"_qs, u"a"_qs, u"b"_qs}));
        QCOMPARE(runs(outbox.pending()), (QStringList{u"b"_qs, u"c"_qs}));
        QCOMPARE(m_saved, outbox.pending());
    }

    void refusedSubmitLeavesTheOlderReportOfItsRun()
    {
        FeedbackOutbox outbox({report(u"run"_qs, FeedbackVerdict::badFix)}, persist());
        m_api->answerError(APIError::http(400, u"bad_request"_qs, {}));
        // The older report of a run gives way once the newer one has been sent or queued. Here the
        // newer one was refused and dropped, so the older stays with its own verdict.
        QCOMPARE(submit(outbox, report(u"run"_qs), m_api).kind(), FeedbackOutcome::Kind::rejected);
        QCOMPARE(outbox.pending(), (QList<FeedbackRequest>{report(u"run"_qs, FeedbackVerdict::badFix)}));
        QCOMPARE(m_saved, outbox.pending());
    }

    void flushDropsRefusalsAndStopsAtAPassingFailure()
    {
        FeedbackOutbox outbox({report(u"a"_qs), report(u"b"_qs), report(u"c"_qs), report(u"d"_qs)}, persist());
        m_api->answerSent();
        m_api->answerError(APIError::http(422, u"too_long"_qs, {}));
        m_api->answerError(APIError::http(429, u"rate"_qs, {}));
        // True here means that flush ran to its end, not that all was sent: a is sent, b is
        // refused and dropped, c meets a passing failure and stays, and d is not tried.
        QVERIFY(AsyncTest::run(outbox.flush(m_api)));
        QCOMPARE(runs(m_api->received), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
        QCOMPARE(runs(outbox.pending()), (QStringList{u"c"_qs, u"d"_qs}));
        QCOMPARE(m_saved, outbox.pending());

        // The next flush retries from the same report, in order.
        QVERIFY(AsyncTest::run(outbox.flush(m_api)));
        QCOMPARE(runs(m_api->received), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"c"_qs, u"d"_qs}));
        QVERIFY(outbox.pending().isEmpty());
        QVERIFY(m_saved.isEmpty());
    }

    void flushKeepsWhatChangedWhileASendWasOut()
    {
        FeedbackOutbox outbox({report(u"a"_qs), report(u"b"_qs)}, persist());
        m_api->holdNext = true;
        m_api->answerError(APIError::unreachable(u"gone"_qs)); // a, released below
        bool finished = false;
        // Parameters instead of captures, because the closure is a temporary and would be gone
        // when the coroutine resumes after the hold. The referenced locals must stay until
        // finished is set.
        auto flushing = [](FeedbackOutbox &box, std::shared_ptr<FexloAPI> api, bool &done) -> QCoro::Task<void> {
            co_await box.flush(api);
            done = true;
        }(outbox, m_api, finished);
        QVERIFY(AsyncTest::waitUntil([&] { return m_api->received.size() == 1; }));
        // Both changes arrive while a is out: c is new, and b moves to the end with another
        // verdict. Writing back the list as it was when the flush began would undo them.
        outbox.enqueue(report(u"c"_qs));
        outbox.enqueue(report(u"b"_qs, FeedbackVerdict::badFix));
        m_api->held.resolve();
        QVERIFY(AsyncTest::waitUntil([&] { return finished; }));
        QCOMPARE(outbox.pending(),
                 (QList<FeedbackRequest>{report(u"a"_qs), report(u"c"_qs), report(u"b"_qs, FeedbackVerdict::badFix)}));
        QCOMPARE(m_saved, outbox.pending());
    }

    // The process dies while a report is on its way: what the settings hold then must
    // still have it, and the next start sends it.
    void crashDuringTheSendLosesNothing_data()
    {
        QTest::addColumn<bool>("viaSubmit");
        QTest::newRow("submit") << true;
        QTest::newRow("flush") << false;
    }
    void crashDuringTheSendLosesNothing()
    {
        QFETCH(bool, viaSubmit);
        // The settings hold what the outbox starts from.
        m_saved = viaSubmit ? QList<FeedbackRequest>() : QList<FeedbackRequest>{report(u"r"_qs)};
        FeedbackOutbox outbox(m_saved, persist());
        m_api->holdNext = true; // the service has it; the answer has not come back
        bool finished = false;
        auto sending = [](FeedbackOutbox &box, std::shared_ptr<FexloAPI> api, bool submit, bool &done) -> QCoro::Task<void> {
            if (submit)
                co_await box.submit(report(u"r"_qs), api);
            else
                co_await box.flush(api);
            done = true;
        }(outbox, m_api, viaSubmit, finished);
        QVERIFY(AsyncTest::waitUntil([&] { return m_api->received.size() == 1; }));

        // Copied now, since the first outbox goes on to overwrite m_saved when its send ends.
        const QList<FeedbackRequest> survivingCrash = m_saved;
        QCOMPARE(runs(survivingCrash), QStringList{u"r"_qs});

        m_api->held.resolve(); // let the first life end cleanly
        QVERIFY(AsyncTest::waitUntil([&] { return finished; }));

        FeedbackOutbox restarted(survivingCrash, persist());
        // A second service, so that received counts the sends of the new start alone. Over both
        // lives r goes out twice: a repeat is accepted, a loss is not.
        auto api = std::make_shared<ScriptedFeedback>();
        QVERIFY(AsyncTest::run(restarted.flush(api)));
        QCOMPARE(runs(api->received), QStringList{u"r"_qs});
        QVERIFY(restarted.pending().isEmpty());
    }

    // A report submitted again while an equal copy still waits: one copy at most stays,
    // and the service gets it once.
    void submittingAReportEqualToAPendingOne_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent") << true;
        QTest::newRow("queued") << false;
    }
    void submittingAReportEqualToAPendingOne()
    {
        QFETCH(bool, sent);
        FeedbackOutbox outbox({report(u"r"_qs), report(u"b"_qs)}, persist());
        if (sent)
            m_api->answerSent(); // then the flush sends "b"
        else
            m_api->answerError(APIError::unreachable(u"gone"_qs));
        // If sent, the waiting copy of r goes as well and the flush sends b next. If queued, the
        // new r replaces the old one at the end, so r, b becomes b, r.
        QCOMPARE(submit(outbox, report(u"r"_qs), m_api), sent ? FeedbackOutcome::sent() : FeedbackOutcome::queued());
        QCOMPARE(runs(m_api->received), sent ? (QStringList{u"r"_qs, u"b"_qs}) : QStringList{u"r"_qs});
        QCOMPARE(runs(outbox.pending()), sent ? QStringList() : (QStringList{u"b"_qs, u"r"_qs}));
        QCOMPARE(m_saved, outbox.pending());
    }

    void flushLeavesTheReportThatASubmitIsSending()
    {
        FeedbackOutbox outbox({report(u"a"_qs)}, persist());
        m_api->holdNext = true; // the submitted report, answered "sent" once released
        bool submitted = false;
        auto submitting = [](FeedbackOutbox &box, std::shared_ptr<FexloAPI> api, bool &done) -> QCoro::Task<void> {
            co_await box.submit(report(u"r"_qs), api);
            done = true;
        }(outbox, m_api, submitted);
        QVERIFY(AsyncTest::waitUntil([&] { return m_api->received.size() == 1; }));

        // holdNext was cleared by the first send, so this flush gets its answer at once. It must
        // step over r: sending it here too would deliver it twice.
        QVERIFY(AsyncTest::run(outbox.flush(m_api)));
        QCOMPARE(runs(m_api->received), (QStringList{u"r"_qs, u"a"_qs}));
        QCOMPARE(runs(outbox.pending()), QStringList{u"r"_qs}); // still on its way, still saved
        QCOMPARE(m_saved, outbox.pending());

        m_api->held.resolve();
        QVERIFY(AsyncTest::waitUntil([&] { return submitted; }));
        // The submit ends with a flush of its own, which finds nothing left to send.
        QCOMPARE(runs(m_api->received), (QStringList{u"r"_qs, u"a"_qs}));
        QVERIFY(outbox.pending().isEmpty());
        QVERIFY(m_saved.isEmpty());
    }

    void saveBeforeTheSendKeepsTheNewestFifty()
    {
        QList<FeedbackRequest> full;
        for (int i = 0; i < FeedbackOutbox::capacity; ++i)
            full.append(report(QString::number(i)));
        FeedbackOutbox outbox(full, persist());
        m_api->holdNext = true;
        m_api->answerError(APIError::unreachable(u"gone"_qs));
        bool submitted = false;
        auto submitting = [](FeedbackOutbox &box, std::shared_ptr<FexloAPI> api, bool &done) -> QCoro::Task<void> {
            co_await box.submit(report(u"new"_qs), api);
            done = true;
        }(outbox, m_api, submitted);
        QVERIFY(AsyncTest::waitUntil([&] { return m_api->received.size() == 1; }));
        // While its outcome is unknown, the report on its way pushes out nobody.
        QCOMPARE(m_saved.size(), FeedbackOutbox::capacity + 1);
        QCOMPARE(m_saved.first().runID, u"0"_qs);
        QCOMPARE(m_saved.last().runID, u"new"_qs);

        m_api->held.resolve();
        QVERIFY(AsyncTest::waitUntil([&] { return submitted; }));
        // The failure makes the new report a waiting one, so the cap applies now and 51 goes back
        // to 50 by losing "0".
        QCOMPARE(outbox.pending().size(), FeedbackOutbox::capacity);
        QCOMPARE(outbox.pending().last().runID, u"new"_qs);
        QCOMPARE(m_saved, outbox.pending());
    }

    // With the outbox full, only a report that stays queued takes an older one's place:
    // one the service refused or took leaves the fifty waiting, and none is lost if the
    // program dies while it is on its way.
    void onlyQueuedReportsCountAgainstTheCap_data()
    {
        QTest::addColumn<int>("answer"); // 0 sent, 1 refused, 2 passing failure
        QTest::addColumn<QString>("oldest");
        QTest::addColumn<QString>("newest");
        QTest::newRow("sent") << 0 << u"0"_qs << u"49"_qs;
        QTest::newRow("refused") << 1 << u"0"_qs << u"49"_qs;
        QTest::newRow("kept for later") << 2 << u"1"_qs << u"new"_qs;
    }
    void onlyQueuedReportsCountAgainstTheCap()
    {
        QFETCH(int, answer);
        QFETCH(QString, oldest);
        QFETCH(QString, newest);
        QList<FeedbackRequest> full;
        for (int i = 0; i < FeedbackOutbox::capacity; ++i)
            full.append(report(QString::number(i)));
        FeedbackOutbox outbox(full, persist());
        m_api->holdNext = true;
        if (answer == 0)
            m_api->answerSent();
        else if (answer == 1)
            m_api->answerError(APIError::http(422, u"invalid"_qs, {}));
        // After a sent report the flush tries "0" and stops at this failure; with the default
        // "sent" it would empty the outbox and leave nothing to count.
        m_api->answerError(APIError::unreachable(u"gone"_qs)); // the send, or the flush after a sent one
        bool submitted = false;
        auto submitting = [](FeedbackOutbox &box, std::shared_ptr<FexloAPI> api, bool &done) -> QCoro::Task<void> {
            co_await box.submit(report(u"new"_qs), api);
            done = true;
        }(outbox, m_api, submitted);
        QVERIFY(AsyncTest::waitUntil([&] { return m_api->received.size() == 1; }));
        QCOMPARE(runs(m_saved), runs(full) + QStringList{u"new"_qs});

        m_api->held.resolve();
        QVERIFY(AsyncTest::waitUntil([&] { return submitted; }));
        QCOMPARE(outbox.pending().size(), FeedbackOutbox::capacity);
        // Sent and refused leave "0" to "49" untouched; a queued report takes the place of "0",
        // which leaves "1" to "49" and "new".
        QCOMPARE(outbox.pending().first().runID, oldest);
        QCOMPARE(outbox.pending().last().runID, newest);
        QCOMPARE(m_saved, outbox.pending());
    }

    void everySaveIsTheWholeList()
    {
        QList<QList<FeedbackRequest>> saves;
        // Null while the outbox is being built, since the callback must not ask an object that
        // does not exist yet; the check starts with the first enqueue.
        FeedbackOutbox *box = nullptr;
        FeedbackOutbox outbox({}, [&saves, &box](const QList<FeedbackRequest> &list) {
            saves.append(list);
            // Holds when the outbox changes its list before it calls persist; saving first would
            // hand over a list that pending() does not show.
            if (box)
                QCOMPARE(list, box->pending());
        });
        box = &outbox;
        outbox.enqueue(report(u"a"_qs));
        outbox.enqueue(report(u"b"_qs));
        // One for c, then one each for a and b, which the flush sends after it.
        m_api->answerSent();
        m_api->answerSent();
        m_api->answerSent();
        QCOMPARE(submit(outbox, report(u"c"_qs), m_api), FeedbackOutcome::sent());
        // The last save must be the empty list, or the next start would send again what was
        // already delivered.
        QCOMPARE(saves.last(), QList<FeedbackRequest>());
        QVERIFY(outbox.pending().isEmpty());
    }
};

FEXLO_TEST(FeedbackOutboxTest)

#include "FeedbackOutboxTest.moc"
