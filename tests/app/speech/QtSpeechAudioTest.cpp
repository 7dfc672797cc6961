#include "app/speech/QtSpeechAudio.h"
#include "tests/app/speech/SilentWav.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The real audio output. Where a sound output exists (the test command runs this class
// once more beside a private sound server with a null sink) a short WAV plays to its
// end; where none exists it ends in a failure: either way the track says so and never
// hangs. Audio it cannot read always fails. The voice waits in a file only the user can
// read, and the file goes when the track is done with it.
class QtSpeechAudioTest : public QObject
{
    Q_OBJECT

private:
    // Voice files land in a folder of the test's own.
    QTemporaryDir m_temp;
    QByteArray m_oldTemp;

    QFileInfoList voiceFiles() const
    {
        return QDir(m_temp.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_temp.isValid());
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temp.path().toLocal8Bit());
        QCOMPARE(QDir(QDir::tempPath()).canonicalPath(), QDir(m_temp.path()).canonicalPath());
    }
    void cleanup()
    {
        qputenv("TMPDIR", m_oldTemp);
        for (const QFileInfo &file : voiceFiles())
            QFile::remove(file.filePath());
    }

    void emptyDataMakesNoTrack()
    {
        QtSpeechAudio audio;
        QVERIFY(!audio.open({}));
        QVERIFY(voiceFiles().isEmpty());
    }

    void theTestCommandHasASoundServer()
    {
        if (qEnvironmentVariableIsEmpty("FEXLO_TEST_SOUND_SERVER"))
            QSKIP("run without a sound server");
        QVERIFY2(QtSpeechAudio().hasOutput(), "the private sound server offers no output");
    }

    void tracksEnd_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("audio");
        QTest::newRow("short wav") << silentWav(300) << true;
        QTest::newRow("not audio") << QByteArray("this is not audio at all, just text bytes") << false;
    }
    void tracksEnd()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, audio);
        QtSpeechAudio output;
        const bool plays = audio && output.hasOutput();
        std::unique_ptr<SpeechTrack> track = output.open(data);
        QVERIFY(track);
        QSignalSpy started(track.get(), &SpeechTrack::started);
        QSignalSpy finished(track.get(), &SpeechTrack::finished);
        QSignalSpy failed(track.get(), &SpeechTrack::failed);
        track->play();
        QVERIFY(AsyncTest::waitUntil([&] { return finished.size() + failed.size() > 0; }, std::chrono::seconds(10)));
        QCOMPARE(finished.size(), plays ? 1 : 0);
        QCOMPARE(failed.size(), plays ? 0 : 1);
        if (plays)
            QCOMPARE(started.size(), 1);
        // Done with: the voice's file goes without waiting for the track to be dropped.
        QVERIFY(AsyncTest::waitUntil([&] { return voiceFiles().isEmpty(); }, std::chrono::seconds(5)));
        qInfo(plays ? "the wav played to its end" : "the track failed");
    }

    // However the track is let go, its file was the user's alone and is gone.
    void theVoiceFileIsPrivateAndGoes_data()
    {
        QTest::addColumn<bool>("played");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("dropped unplayed") << false << false;
        QTest::newRow("stopped while playing") << true << true;
        QTest::newRow("dropped while playing") << true << false;
    }
    void theVoiceFileIsPrivateAndGoes()
    {
        QFETCH(bool, played);
        QFETCH(bool, stopped);
        QtSpeechAudio output;
        std::unique_ptr<SpeechTrack> track = output.open(silentWav(2000));
        QVERIFY(track);
        const QFileInfoList files = voiceFiles();
        QCOMPARE(files.size(), 1);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(files.first().permissions() & others, QFileDevice::Permissions());
        if (played)
            track->play();
        if (stopped) {
            track->stop();
            QVERIFY(voiceFiles().isEmpty());
        }
        track.reset();
        QVERIFY(voiceFiles().isEmpty());
    }
};

FEXLO_TEST(QtSpeechAudioTest)
#include "QtSpeechAudioTest.moc"
