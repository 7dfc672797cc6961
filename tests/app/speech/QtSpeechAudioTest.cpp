#include "app/speech/QtSpeechAudio.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>
#include <QtEndian>

namespace {

// A mono 16-bit PCM WAV of silence.
QByteArray silentWav(int milliseconds)
{
    constexpr quint32 rate = 8000;
    const quint32 samples = rate * quint32(milliseconds) / 1000;
    const quint32 dataSize = samples * 2;
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { const quint32 le = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&le), 4); };
    const auto u16 = [&wav](quint16 v) { const quint16 le = qToLittleEndian(v); wav.append(reinterpret_cast<const char *>(&le), 2); };
    wav.append("RIFF");
    u32(36 + dataSize);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(dataSize);
    wav.append(QByteArray(int(dataSize), '\0'));
    return wav;
}

} // namespace

// The real audio output: a short WAV plays to its end, audio it cannot read ends in a
// failure, and neither hangs. Where no audio output exists at all, the WAV ends in a
// failure too: what matters is that the track says so.
class QtSpeechAudioTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDataMakesNoTrack()
    {
        QtSpeechAudio audio;
        QVERIFY(!audio.open({}));
    }

    void tracksEndOneWayOrTheOther_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("mayFinish");
        QTest::newRow("short wav") << silentWav(300) << true;
        QTest::newRow("not audio") << QByteArray("this is not audio at all, just text bytes") << false;
    }
    void tracksEndOneWayOrTheOther()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, mayFinish);
        QtSpeechAudio audio;
        std::unique_ptr<SpeechTrack> track = audio.open(data);
        QVERIFY(track);
        QSignalSpy finished(track.get(), &SpeechTrack::finished);
        QSignalSpy failed(track.get(), &SpeechTrack::failed);
        track->play();
        QVERIFY(AsyncTest::waitUntil([&] { return finished.size() + failed.size() > 0; }, std::chrono::seconds(10)));
        if (!mayFinish)
            QCOMPARE(finished.size(), 0);
        QCOMPARE(finished.size() + failed.size(), 1);
        if (finished.size() == 1)
            qInfo("the wav played to its end");
        else
            qInfo("the track failed");
    }
};

FEXLO_TEST(QtSpeechAudioTest)
#include "QtSpeechAudioTest.moc"
