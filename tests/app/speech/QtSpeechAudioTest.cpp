#include "app/speech/QtSpeechAudio.h"
#include "tests/app/speech/SilentWav.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>
#include <QTest>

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
