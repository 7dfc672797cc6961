/*
 * Tests the decision on reduced motion in three layers. The first two are table-driven calls of
 * static functions: reducedFrom weighs the answers of the sources, and kdeAnimationFactor reads
 * one of those answers out of the bytes of a settings file. The last runs a live DesktopMotion on
 * a temporary file, where a new factor in the file or a new X settings value has to change what
 * reduced() returns.
 */
#include "app/ui/DesktopMotion.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/TestRegistry.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

// QTest carries column values by their meta type, so each optional type used in addColumn has to
// be declared before the tables below.
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<qint32>)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// False if opening, writing in full or renaming fails. The target changes only in commit(), so a
// reader of the path finds the old content or the new, never half a file. Since the path then
// names a different file, following it has to survive that replacement.
bool writeWhole(const QString &path, const QByteArray &bytes)
{
    // As KDE writes it: a new file renamed into place.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

// Whether the desktop asks for reduced motion: which of its settings decides, KDE's
// settings file as written, and the file followed while the program runs.
class DesktopMotionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sources are asked in the order portal, X settings, KDE, and the first that holds a value
    // decides, even when a later one disagrees. Portal and X settings say whether animations are
    // on, so false and 0 give reduced = true. KDE's value is a duration factor: only 0 means no
    // motion, while 0.25 and 2.0 merely change the speed.
    void firstSourceWithAnAnswerDecides_data()
    {
        QTest::addColumn<std::optional<bool>>("portal");
        QTest::addColumn<std::optional<qint32>>("xsettings");
        QTest::addColumn<std::optional<double>>("kdeFactor");
        QTest::addColumn<bool>("reduced");
        // An empty optional is "no answer" and passes the question on, unlike false or 0, which
        // are answers. They are typed because the value streamed into a row must have exactly its
        // column's type.
        const std::optional<bool> noPortal;
        const std::optional<qint32> noXSettings;
        const std::optional<double> noKde;
        QTest::newRow("nothing known") << noPortal << noXSettings << noKde << false;
        QTest::newRow("portal: animations off") << std::optional(false) << noXSettings << noKde << true;
        QTest::newRow("portal: animations on") << std::optional(true) << noXSettings << noKde << false;
        QTest::newRow("portal on beats X settings off") << std::optional(true) << std::optional<qint32>(0) << noKde << false;
        QTest::newRow("portal off beats KDE's speed") << std::optional(false) << noXSettings << std::optional(1.0) << true;
        QTest::newRow("X settings: off") << noPortal << std::optional<qint32>(0) << noKde << true;
        QTest::newRow("X settings: on") << noPortal << std::optional<qint32>(1) << noKde << false;
        // A KDE factor of 0 alone would reduce motion; the 1 from the X settings ends the search
        // before it is looked at.
        QTest::newRow("X settings on beat KDE's 0") << noPortal << std::optional<qint32>(1) << std::optional(0.0) << false;
        QTest::newRow("KDE: instant") << noPortal << noXSettings << std::optional(0.0) << true;
        QTest::newRow("KDE: slower") << noPortal << noXSettings << std::optional(2.0) << false;
        QTest::newRow("KDE: faster") << noPortal << noXSettings << std::optional(0.25) << false;
    }
    void firstSourceWithAnAnswerDecides()
    {
        QFETCH(std::optional<bool>, portal);
        QFETCH(std::optional<qint32>, xsettings);
        QFETCH(std::optional<double>, kdeFactor);
        QFETCH(bool, reduced);
        QCOMPARE(DesktopMotion::reducedFrom(portal, xsettings, kdeFactor), reduced);
    }

    // An empty result means the file gives no answer, which must stay distinct from 0.0: the first
    // leaves motion on, the second turns it off.
    void kdeAnimationFactor_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<double>>("factor");
        QTest::newRow("empty file") << QByteArray() << std::optional<double>();
        QTest::newRow("in [KDE]") << QByteArray("[General]\nName=x\n\n[KDE]\nAnimationDurationFactor=0\n") << std::optional(0.0);
        QTest::newRow("a fraction") << QByteArray("[KDE]\nAnimationDurationFactor=0.5\n") << std::optional(0.5);
        QTest::newRow("spaces and CRLF") << QByteArray("[KDE]\r\n  AnimationDurationFactor = 0 \r\n") << std::optional(0.0);
        // The key counts only inside [KDE]: the next group header ends that group, so the 0 under
        // [Other] is not taken.
        QTest::newRow("another group's key") << QByteArray("[KDE]\nSingleClick=false\n[Other]\nAnimationDurationFactor=0\n")
                                            << std::optional<double>();
        // A [$i] mark after the group or the key is not part of its name, so a locked entry is
        // read like a plain one.
        QTest::newRow("locked group") << QByteArray("[KDE][$i]\nAnimationDurationFactor=0\n") << std::optional(0.0);
        QTest::newRow("locked key") << QByteArray("[KDE]\nAnimationDurationFactor[$i]=0\n") << std::optional(0.0);
        QTest::newRow("a group named like it") << QByteArray("[KDEFrameworks]\nAnimationDurationFactor=0\n")
                                              << std::optional<double>();
        QTest::newRow("not a number") << QByteArray("[KDE]\nAnimationDurationFactor=fast\n") << std::optional<double>();
        QTest::newRow("a comment") << QByteArray("[KDE]\n#AnimationDurationFactor=0\n") << std::optional<double>();
    }
    void kdeAnimationFactor()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<double>, factor);
        QCOMPARE(DesktopMotion::kdeAnimationFactor(text), factor);
    }

    // KDE's file, read at the start and again whenever it is written anew, made or removed;
    // without a bus there is no portal to ask.
    void followsKdeGlobals()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("kdeglobals"));
        QVERIFY(writeWhole(path, "[KDE]\nAnimationDurationFactor=0\n"));
        // A connection name that was never opened gives a disconnected bus, which keeps the real
        // desktop's setting out of the result.
        DesktopMotion motion(QDBusConnection(QStringLiteral("no bus")), path);
        motion.start();
        // Checked without waiting: start() has to have read the file by the time it returns.
        QVERIFY(motion.reduced());

        // Each write flips the expected answer, so a wait can't pass on the state left by the step
        // before. The waits are needed because a file change is noticed later, not during the
        // write.
        QVERIFY(writeWhole(path, "[KDE]\nAnimationDurationFactor=1\n"));
        QVERIFY(AsyncTest::waitUntil([&] { return !motion.reduced(); }));
        QVERIFY(writeWhole(path, "[KDE]\nAnimationDurationFactor=0\n"));
        QVERIFY(AsyncTest::waitUntil([&] { return motion.reduced(); }));
        // With the file gone no source has an answer, so motion is allowed again. The write after
        // it checks that a file created anew at the same path is still noticed.
        QVERIFY(QFile::remove(path));
        QVERIFY(AsyncTest::waitUntil([&] { return !motion.reduced(); }));
        QVERIFY(writeWhole(path, "[KDE]\nAnimationDurationFactor=0.0\n"));
        QVERIFY(AsyncTest::waitUntil([&] { return motion.reduced(); }));

        // The X settings, once known, come before the file.
        motion.setXSettingsAnimations(1);
        QVERIFY(!motion.reduced());
        // Taking the value back hands the decision to the file again, whose factor is still 0.
        motion.setXSettingsAnimations(std::nullopt);
        QVERIFY(motion.reduced());
    }
};

FEXLO_TEST(DesktopMotionTest)
#include "DesktopMotionTest.moc"
