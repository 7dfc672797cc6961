/*
 * Drives FakeAPIClient on a clock that the tests move by hand, so its pauses can be counted
 * exactly and take no real time. Corrections come as event streams: drain reads one to its end,
 * advancing the clock whenever a sleep is pending, and small helpers then pick the words or the
 * saved id out of what it collected. Other calls are tasks run to completion, with failures turned
 * into text for comparing. A fresh clock and client are made for each test, the clock first
 * because the client is built on it, so ids start again at 1.
 */
#include "core/client/FakeAPIClient.h"
#include "core/models/APIError.h"
#include "core/models/TranslateStub.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestRegistry.h"

#include <QTest>
#include <QThreadPool>

using namespace std::chrono_literals;

namespace {

// The pacing rows further down depend on this value: 53 pauses of 28 ms come to 1484 ms, which
// must stay within FakeAPIClient::maxPacedAnswer. Changing it can move the word count at which a
// delta starts to carry two words.
constexpr auto kLatency = 28ms;
const Calendar kUtc(QTimeZone::utc());

// The mode passed is always check, yet answers come back as say or mixed for some texts: the
// client works out the mode from the text, as the mode column in
// anyLengthStreamsTheRulesAnswer_data checks.
CorrectRequest request(const QString &text)
{
    return CorrectRequest(text, Level::b1, ExplainLanguage::native, u"casual"_qs, InputMode::check);
}

struct Drained
{
    QList<StreamEvent> events;
    std::exception_ptr error;
    // Deltas seen before each advance of the clock.
    QList<int> deltasPerStep;
};

// Reads a correction stream to its end, moving the fake clock one latency whenever the
// producer waits, so no test waits for real time.
Drained drain(EventStream<StreamEvent> stream, FakeClock &clock)
{
    Drained out;
    bool done = false;
    // The lambda captures nothing and takes all it needs as parameters: those live in the
    // coroutine frame, while captures would die with the temporary closure at the end of this
    // statement, with the coroutine still suspended. Nobody awaits the task, so its end and any
    // exception are reported through the references.
    auto reader = [](EventStream<StreamEvent> s, Drained &into, bool &finished) -> QCoro::Task<void> {
        try {
            while (auto event = co_await s.next())
                into.events.append(*event);
        } catch (...) {
            into.error = std::current_exception();
        }
        finished = true;
    }(std::move(stream), out, done);
    // Each pass first lets the reader take what is ready, then looks for a sleeping producer. In
    // the other order, words sent but not yet read would be missing from the count in
    // deltasPerStep.
    const bool ended = AsyncTest::waitUntil([&] {
        QCoreApplication::processEvents();
        if (!done && clock.pendingSleeps() > 0) {
            out.deltasPerStep.append(int(std::count_if(out.events.begin(), out.events.end(),
                                                       [](const StreamEvent &e) { return e.kind() == StreamEvent::Kind::delta; })));
            clock.advance(kLatency);
        }
        return done;
    });
    if (!ended)
        QTest::qFail("the stream did not end", __FILE__, __LINE__);
    return out;
}

QStringList deltas(const Drained &drained)
{
    QStringList out;
    for (const auto &event : drained.events) {
        if (const auto *delta = event.as<StreamEvent::Delta>())
            out.append(delta->text);
    }
    return out;
}

// Empty in two cases that look alike here: the saved event carried no id, or the stream ended
// before one came.
std::optional<qint64> savedID(const Drained &drained)
{
    for (const auto &event : drained.events) {
        if (const auto *saved = event.as<StreamEvent::Saved>())
            return saved->mistakeID;
    }
    return std::nullopt;
}

// `sentence` repeated past the length the client answers on its own thread.
QString longText(const QString &sentence)
{
    QString text;
    // Whole sentences are added, so the text passes the limit by one to sentence.size()
    // characters. The sentence must not be empty, or the loop would never end.
    while (text.size() <= FakeAPIClient::inlineChars)
        text += sentence;
    return text;
}

// Lets every worker finish and its result reach the main thread.
void settleWorkers()
{
    // Once the pool is idle, results may still wait in the main thread's event queue. Several
    // rounds of events follow because handling one may post another.
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs a task and gives its failure as one string to compare: status, code and bracketed message
// for an HTTP error, the bare message for another APIError. Exceptions of other types pass
// through.
template<typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        AsyncTest::run(std::move(task));
    } catch (const APIError &error) {
        return error.kind() == APIError::Case::Http ? QStringLiteral("http %1 %2 [%3]").arg(error.status()).arg(error.code(), error.message())
                                                    : error.message();
    }
    return QStringLiteral("no failure");
}

} // namespace

class FakeAPIClientTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<FakeAPIClient> m_client;

    // Returns once the whole stream has been read, so a mistake is already in the store when the
    // call ends; several tests call it for that effect and ignore the result.
    Drained correct(const QString &text) { return drain(m_client->correct(request(text)), *m_clock); }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc()));
        m_client = std::make_unique<FakeAPIClient>(kLatency, true, *m_clock, kUtc);
    }
    void cleanup()
    {
        m_client.reset();
        m_clock.reset();
    }

    void streamsOneWordPerLatencyThenResultSavedDone()
    {
        const Drained drained = correct(u"yarin konusuruz"_qs);
        QVERIFY(!drained.error);
        QCOMPARE(deltas(drained), (QStringList{u"Talk"_qs, u" to"_qs, u" you"_qs, u" tomorrow"_qs}));
        // No word before its wait: 0 deltas at the first wait, 1 at the second...
        QCOMPARE(drained.deltasPerStep, (QList<int>{0, 1, 2, 3}));
        // Four words cost four waits; result, saved and done follow the last word with no wait of
        // their own, which makes 4 + 3 = 7 events with the result at index 4.
        QCOMPARE(m_clock->requestedSleeps(), (QList<std::chrono::milliseconds>{kLatency, kLatency, kLatency, kLatency}));
        QCOMPARE(drained.events.size(), 7);
        const auto *result = drained.events[4].as<StreamEvent::Result>();
        QVERIFY(result);
        QCOMPARE(result->result, FakeAPIClient::respond(request(u"yarin konusuruz"_qs)));
        QCOMPARE(drained.events[5], StreamEvent::saved(std::nullopt)); // a say answer has no mistake
        QCOMPARE(drained.events[6], StreamEvent::done(0, 0, std::nullopt));
        QVERIFY(m_client->store().isEmpty());
    }

    // The answer is cut at each single space, and pieces after the first keep the space before
    // them. Two spaces in a row leave an empty piece between them, sent as " ", so that joining
    // the deltas gives the text back exactly.
    void doubleSpaceStreamsAnEmptyPiece()
    {
        const Drained drained = correct(u"hello  world again"_qs);
        QCOMPARE(deltas(drained), (QStringList{u"hello"_qs, u" "_qs, u" world"_qs, u" again"_qs}));
        QCOMPARE(deltas(drained).join(QString()), u"hello  world again"_qs);
    }

    // The second sighting finds the first entry despite the different case: it raises seen to 2
    // and counts as a lapse, but keeps the id and the wording first recorded.
    void mistakesDifferingInCaseShareOneEntry()
    {
        const Drained first = correct(u"Yesterday I go home"_qs);
        QCOMPARE(savedID(first), std::optional<qint64>(1));
        m_clock->advance(1h);
        const Drained second = correct(u"yesterday i go home"_qs);
        QCOMPARE(savedID(second), std::optional<qint64>(1));

        QCOMPARE(m_client->store().size(), 1);
        const auto &entry = m_client->store().first();
        QCOMPARE(entry.seen, 2);
        QCOMPARE(entry.original, u"Yesterday I go home"_qs);
        QCOMPARE(entry.mistake.wrong, u"I go"_qs);
        QCOMPARE(entry.lastSeen, m_clock->now());
        QCOMPARE(entry.card.lapses, 1);
        QCOMPARE(entry.card.ease, 2.3);
        // Due at the next start of day, not 24 hours after the sighting at about 10:00.
        QCOMPARE(entry.card.due, QDateTime(QDate(2026, 3, 3), QTime(0, 0), QTimeZone::utc()));

        const Drained other = correct(u"She have 25 years old"_qs);
        QCOMPARE(savedID(other), std::optional<qint64>(2));
    }

    void drillIsEmptyOnTheDayOfRecordingThenOffersTheDueOnes()
    {
        correct(u"Yesterday I go home"_qs);       // 1
        correct(u"She have 25 years old"_qs);     // 2
        correct(u"The meeting is cancel"_qs);     // 3
        correct(u"We go to office"_qs);           // 4
        // A different sentence with the same mistake joins entry 3, so entries are matched by the
        // mistake and not by the whole text; the drill later still shows the first sentence.
        correct(u"The party is cancel"_qs);       // 3 again: seen 2
        QVERIFY(AsyncTest::run(m_client->drill())->isEmpty());

        // Brings the clock to 3 March just after 09:00, past the 00:00 at which the entries fall
        // due. Four are then due and three are offered: 3 leads with two sightings, 1 and 2 follow
        // in store order, and 4 is left out.
        m_clock->advance(24h);
        const QList<DrillItem> items = *AsyncTest::run(m_client->drill());
        QCOMPARE(items.size(), 3);
        // All due at the same start of day: the one seen most comes first, then store order.
        QCOMPARE(items[0], DrillItem(3, u"The meeting is cancel"_qs, u"verb.form"_qs, 2));
        QCOMPARE(items[1], DrillItem(1, u"Yesterday I go home"_qs, u"tense.past-simple"_qs, 1));
        QCOMPARE(items[2].id, 2);
    }

    void answerReviewsTheCard()
    {
        correct(u"Yesterday I go home"_qs);
        m_clock->advance(24h);
        // A right answer raises reps to 1 and sets an interval of one day: from 3 March that gives
        // 00:00 on the 4th. Answering is not a sighting, so seen stays at 1.
        const DrillAnswerResult right = *AsyncTest::run(m_client->answer(1, u"Yesterday I went home"_qs));
        QVERIFY(right.correct);
        QCOMPARE(right.fix, u"I went"_qs);
        QCOMPARE(right.correctedSentence, u"Yesterday I went home"_qs);
        QCOMPARE(right.explanation, FakeAPIClient::rules().first().tr);
        QCOMPARE(right.nextDueAt, std::optional<QString>(u"2026-03-04T00:00:00Z"_qs));
        const auto &card = m_client->store().first().card;
        QCOMPARE(card.intervalDays, 1);
        QCOMPARE(card.reps, 1);
        QCOMPARE(m_client->store().first().seen, 1);

        // The card is not due again until the 4th, but it can still be answered. A wrong answer
        // takes reps back from 1 to 0 and adds a lapse.
        const DrillAnswerResult wrong = *AsyncTest::run(m_client->answer(1, u"no idea"_qs));
        QVERIFY(!wrong.correct);
        QCOMPARE(m_client->store().first().card.lapses, 1);
        QCOMPARE(m_client->store().first().card.reps, 0);

        QCOMPARE(failureText(m_client->answer(99, u"x"_qs)), u"http 404 not_found []"_qs);
    }

    void mistakesListsTheStore()
    {
        correct(u"Yesterday I go home"_qs);
        const QList<RemoteMistake> list = *AsyncTest::run(m_client->mistakes());
        QCOMPARE(list.size(), 1);
        // The four waits have moved the clock 112 ms past 09:00, but the time is given in whole
        // seconds.
        QCOMPARE(list.first(),
                 RemoteMistake(1, u"Yesterday I go home"_qs, u"Yesterday I went home"_qs, u"I go"_qs, u"I went"_qs,
                               u"tense.past-simple"_qs, FakeAPIClient::rules().first().tr, u"2026-03-02T09:00:00Z"_qs, 1));
    }

    void profileCountsByCategory()
    {
        const RemoteProfile empty = *AsyncTest::run(m_client->profile());
        QCOMPARE(empty, RemoteProfile(RemoteProfile::Totals(0, 0, 0, 0), {}));

        correct(u"She have 25 years old"_qs);
        correct(u"The meeting is cancel"_qs);
        correct(u"The meeting is cancel"_qs);
        correct(u"she say me that"_qs);
        m_clock->advance(24h);
        const RemoteProfile profile = *AsyncTest::run(m_client->profile());
        // Three entries with four sightings, since one sentence was sent twice. Categories count
        // sightings too: verb.form has 2 from the repeated entry plus 1 for "she say me that",
        // which makes 3.
        QCOMPARE(profile.totals, RemoteProfile::Totals(3, 4, 3, 0));
        QCOMPARE(profile.topCategories,
                 (QList<RemoteProfile::Category>{{u"verb.form"_qs, 3}, {u"verb.be-age"_qs, 1}}));
    }

    void feedbackIsLogged()
    {
        const FeedbackRequest report(u"run-1"_qs, FeedbackVerdict::good);
        QVERIFY(AsyncTest::run(m_client->feedback(report)));
        QCOMPARE(m_client->feedbackLog(), QList<FeedbackRequest>{report});
    }

    void translateWaitsFourLatencies()
    {
        const TranslateRequest sample(TranslateStub::sample(), NativeLanguage::tr);
        bool done = false;
        std::optional<TranslateResult> result;
        auto task = [](FakeAPIClient &client, TranslateRequest r, std::optional<TranslateResult> &out,
                       bool &finished) -> QCoro::Task<void> {
            out = co_await client.translate(r);
            finished = true;
        }(*m_client, sample, result, done);
        // A QCoro task runs at once until it first suspends, so the sleep is already on the clock
        // here. It is one sleep of 4 x 28 = 112 ms, and the clock is first stopped at 111 ms to
        // show that nothing comes early.
        QCOMPARE(m_clock->requestedSleeps(), QList<std::chrono::milliseconds>{4 * kLatency});
        m_clock->advance(4 * kLatency - 1ms);
        QCoreApplication::processEvents();
        QVERIFY(!done);
        m_clock->advance(1ms);
        QVERIFY(AsyncTest::waitUntil([&] { return done; }));
        QCOMPARE(*result, TranslateStub::respond(sample));
    }

    void unhealthyFailsEverythingButHealthAndTranslate()
    {
        m_client->setHealthy(false);
        QVERIFY(!m_client->healthy());
        QCOMPARE(*AsyncTest::run(m_client->health()), false);

        const Drained stream = correct(u"Yesterday I go home"_qs);
        QVERIFY(stream.events.isEmpty());
        QVERIFY(stream.error);
        try {
            std::rethrow_exception(stream.error);
        } catch (const APIError &error) {
            QCOMPARE(error, APIError::unreachable(u"fake offline"_qs));
        }
        QCOMPARE(failureText(m_client->drill()), u"fake offline"_qs);
        QCOMPARE(failureText(m_client->answer(1, u"x"_qs)), u"fake offline"_qs);
        QCOMPARE(failureText(m_client->mistakes()), u"fake offline"_qs);
        QCOMPARE(failureText(m_client->profile()), u"fake offline"_qs);
        QCOMPARE(failureText(m_client->feedback(FeedbackRequest(u"r"_qs, FeedbackVerdict::good))), u"fake offline"_qs);
        QVERIFY(m_client->feedbackLog().isEmpty());

        const TranslateRequest sample(TranslateStub::sample(), NativeLanguage::tr);
        // The call comes before the advance, which releases sleeps that are already pending; one
        // started afterwards would be measured from the later time and stay pending.
        auto translated = m_client->translate(sample);
        m_clock->advance(4 * kLatency);
        QCOMPARE(*AsyncTest::run(std::move(translated)), TranslateStub::respond(sample));
    }

    // Long texts are answered on a worker thread; the stream is the same as for the
    // answer worked out on the spot.
    void anyLengthStreamsTheRulesAnswer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<InputMode>("mode");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("short English") << u"Yesterday I go home"_qs << InputMode(InputMode::check) << true;
        QTest::newRow("long English") << longText(u"Yesterday I go home and then we talk about it. "_qs)
                                      << InputMode(InputMode::check) << true;
        QTest::newRow("long Turkish") << longText(u"yarin konusuruz, "_qs) << InputMode(InputMode::say) << false;
        QTest::newRow("long mixed") << longText(u"I want learn English. Yani demek istediğim şey bu, yarın konuşuruz. "_qs)
                                    << InputMode(InputMode::mixed) << true;
    }
    void anyLengthStreamsTheRulesAnswer()
    {
        QFETCH(QString, text);
        QFETCH(InputMode, mode);
        QFETCH(bool, recorded);
        const CorrectionResult expected = FakeAPIClient::respond(request(text));
        QCOMPARE(expected.mode, mode);

        const Drained drained = correct(text);
        QVERIFY(!drained.error);
        QCOMPARE(deltas(drained).join(QString()), expected.corrected);
        QCOMPARE(drained.events.size(), deltas(drained).size() + 3);
        const auto *result = drained.events[drained.events.size() - 3].as<StreamEvent::Result>();
        QVERIFY(result);
        QCOMPARE(result->result, expected);
        QCOMPARE(savedID(drained), recorded ? std::optional<qint64>(1) : std::nullopt);
        QCOMPARE(m_client->store().size(), recorded ? 1 : 0);
    }

    // A short answer comes one word per latency; a long one in as many pauses as fit in the
    // paced bound, each with a share of the words, so no text takes much longer than it.
    void pacingIsBoundWhateverTheLength_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("pauses");
        QTest::newRow("one word") << 1 << 1;
        QTest::newRow("short answer") << 12 << 12;
        QTest::newRow("longest one word per pause") << 53 << 53;
        QTest::newRow("one word past it") << 54 << 53;
        // 2,500 words over 53 deltas that differ by at most one word means 9 deltas of 48 words
        // and 44 of 47.
        QTest::newRow("2,500 words") << 2500 << 53;
        QTest::newRow("20,000 words, worked out off the thread") << 20000 << 53;
    }
    void pacingIsBoundWhateverTheLength()
    {
        QFETCH(int, words);
        QFETCH(int, pauses);
        QStringList text;
        for (int k = 0; k < words; ++k)
            text.append(k % 7 == 0 ? u"Hello,"_qs : u"world"_qs);
        const QString expected = FakeAPIClient::respond(request(text.join(u' '))).corrected;

        const Drained drained = correct(text.join(u' '));
        QVERIFY(!drained.error);
        const QStringList got = deltas(drained);
        QCOMPARE(got.join(QString()), expected);
        QCOMPARE(got.size(), pauses);
        QCOMPARE(m_clock->requestedSleeps(), QList<std::chrono::milliseconds>(pauses, kLatency));
        QVERIFY(pauses * kLatency <= FakeAPIClient::maxPacedAnswer);
        // The words are spread evenly: no delta carries more than one word above another.
        qsizetype fewest = words;
        qsizetype most = 0;
        for (const QString &delta : got) {
            // Deltas after the first begin with a space, which would count as an extra word if
            // empty parts were kept.
            const qsizetype count = delta.split(u' ', Qt::SkipEmptyParts).size();
            fewest = std::min(fewest, count);
            most = std::max(most, count);
        }
        QVERIFY2(fewest >= 1 && most - fewest <= 1, qPrintable(u"%1 to %2 words a delta"_qs.arg(fewest).arg(most)));
    }

    // A consumer that leaves while a long text's answer is still being worked out gets
    // nothing more, and the answer, when it comes, is dropped.
    void leavingWhileTheAnswerIsWorkedOut_data()
    {
        QTest::addColumn<bool>("dropStream");
        QTest::newRow("stream dropped") << true;
        QTest::newRow("wait cancelled") << false;
    }
    void leavingWhileTheAnswerIsWorkedOut()
    {
        QFETCH(bool, dropStream);
        std::optional<EventStream<StreamEvent>> stream = m_client->correct(request(longText(u"Yesterday I go home. "_qs)));
        QCOMPARE(m_clock->pendingSleeps(), 0); // no word yet: the answer is not known

        int received = 0;
        if (dropStream) {
            stream.reset();
        } else {
            CancellationSource leave;
            bool cancelled = false;
            auto reader = [](EventStream<StreamEvent> s, CancellationToken token, int &count,
                             bool &stopped) -> QCoro::Task<void> {
                try {
                    while (co_await s.next(token))
                        ++count;
                } catch (const OperationCancelled &) {
                    stopped = true;
                }
            }(std::move(*stream), leave.token(), received, cancelled);
            leave.cancel();
            QVERIFY(AsyncTest::waitUntil([&] { return cancelled; }));
        }
        // The worker has to finish and deliver its answer before the checks; otherwise they would
        // pass just because nothing had arrived yet.
        settleWorkers();
        m_clock->advance(10 * kLatency);
        QCoreApplication::processEvents();

        QCOMPARE(received, 0);
        QCOMPARE(m_clock->pendingSleeps(), 0);
        QVERIFY(m_clock->requestedSleeps().isEmpty()); // no word was ever on its way
        QVERIFY(m_client->store().isEmpty());
    }

    void droppingTheStreamStopsTheProducer()
    {
        {
            EventStream<StreamEvent> stream = m_client->correct(request(u"Yesterday I go home"_qs));
            // The producer starts inside correct, without waiting for a reader, and is already in
            // the pause before its first word.
            QCOMPARE(m_clock->pendingSleeps(), 1);
        }
        // The stream is gone at the end of the scope above. Its producer must give up the sleep
        // without the clock moving, which is why time is advanced only afterwards.
        QVERIFY(AsyncTest::waitUntil([&] { return m_clock->pendingSleeps() == 0; }));
        m_clock->advance(10 * kLatency);
        QCoreApplication::processEvents();
        QVERIFY(m_client->store().isEmpty()); // it never got as far as recording
    }

    void aStreamOutlivesItsClient()
    {
        EventStream<StreamEvent> stream = m_client->correct(request(u"Yesterday I go home"_qs));
        // The producer is now in its first pause with its client gone. What it still needs must
        // not live in the client; the clock, which belongs to the test, stays.
        m_client.reset();
        const Drained drained = drain(std::move(stream), *m_clock);
        QVERIFY(!drained.error);
        QCOMPARE(deltas(drained).join(QString()), u"Yesterday I went home"_qs);
        QCOMPARE(drained.events.size(), 4 + 3); // four words, then result, saved and done
    }
};

FEXLO_TEST(FakeAPIClientTest)

#include "FakeAPIClientTest.moc"
