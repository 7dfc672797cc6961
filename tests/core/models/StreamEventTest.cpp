/*
 * Checks StreamEvent, a value that holds one of several payloads, through its equality and its
 * typed access. Two events are equal when they are of the same kind and their payloads match, with
 * an absent optional distinct from a present one.
 */
#include "core/models/StreamEvent.h"
#include "tests/support/TestRegistry.h"

class StreamEventTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void equality()
    {
        const CorrectionResult a(CorrectionResult::Status::ok, InputMode::check, "a", std::nullopt, std::nullopt, {},
                                 std::nullopt);
        // The copy differs in the corrected text alone, so the result checks below show that the
        // payload's contents are compared.
        CorrectionResult b = a;
        b.corrected = "b";

        QVERIFY(StreamEvent::done(850, std::nullopt, std::nullopt) == StreamEvent::done(850, std::nullopt, std::nullopt));
        QVERIFY(!(StreamEvent::done(850, std::nullopt, std::nullopt) == StreamEvent::done(850, 120, std::nullopt)));
        QVERIFY(!(StreamEvent::done(850, 120, "r1") == StreamEvent::done(850, 120, "r2")));
        QVERIFY(StreamEvent::delta("x") == StreamEvent::delta("x"));
        QVERIFY(!(StreamEvent::delta("x") == StreamEvent::delta("y")));
        QVERIFY(StreamEvent::saved(std::nullopt) == StreamEvent::saved(std::nullopt));
        QVERIFY(!(StreamEvent::saved(7) == StreamEvent::saved(std::nullopt)));
        QVERIFY(StreamEvent::result(a) == StreamEvent::result(a));
        QVERIFY(!(StreamEvent::result(a) == StreamEvent::result(b)));
        // Same payload text in different cases is still a different event.
        QVERIFY(!(StreamEvent::delta("") == StreamEvent::saved(std::nullopt)));
    }

    void payloadAccess()
    {
        const StreamEvent event = StreamEvent::done(850, 120, QStringLiteral("run-1"));
        QCOMPARE(event.kind(), StreamEvent::Kind::done);
        // Asking for a payload the event does not hold gives a null pointer, so callers must check
        // before using the result.
        QVERIFY(event.as<StreamEvent::Delta>() == nullptr);
        QCOMPARE(event.as<StreamEvent::Done>()->runID, QStringLiteral("run-1"));
        QCOMPARE(StreamEvent::delta("x").kind(), StreamEvent::Kind::delta);
        QCOMPARE(StreamEvent::saved(3).as<StreamEvent::Saved>()->mistakeID, qint64(3));
    }
};

FEXLO_TEST(StreamEventTest)
#include "StreamEventTest.moc"
