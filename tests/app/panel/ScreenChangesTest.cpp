/*
 * Emits Qt's screen signals by hand on the running application and its primary screen, and counts
 * how often ScreenChanges passes them on. A row is a comma-separated list of steps, and the count
 * at the end must equal the number of steps. No real screen is changed.
 */
#include "app/panel/ScreenChanges.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

// Each change of the screens that can leave a remembered place off them is told once:
// screens coming and going, another primary, and a screen's size or work area.
class ScreenChangesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachChangeIsToldOnce_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("a screen's resolution") << "geometry";
        QTest::newRow("a screen's work area") << "available";
        QTest::newRow("a screen added") << "added";
        QTest::newRow("a screen removed") << "removed";
        QTest::newRow("another primary screen") << "primary";
        // A screen announced again is not watched twice.
        QTest::newRow("a screen's work area after it was announced again") << "added,available";
    }
    void eachChangeIsToldOnce()
    {
        QFETCH(QString, change);
        // The cast gives null under a plain QCoreApplication, which has no screens to tell of.
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        ScreenChanges changes(*app);
        QSignalSpy told(&changes, &ScreenChanges::changed);
        // Just the argument the signals carry; the screen keeps its own geometry.
        const QRect resized(QPoint(0, 0), screen->geometry().size() / 2);
        const QStringList steps = change.split(u',');
        for (const QString &step : steps) {
            if (step == QLatin1String("geometry"))
                Q_EMIT screen->geometryChanged(resized);
            else if (step == QLatin1String("available"))
                Q_EMIT screen->availableGeometryChanged(resized.adjusted(0, 30, 0, 0));
            else if (step == QLatin1String("added"))
                Q_EMIT app->screenAdded(screen);
            else if (step == QLatin1String("removed"))
                Q_EMIT app->screenRemoved(screen);
            else
                Q_EMIT app->primaryScreenChanged(screen);
        }
        // For "added,available" two are expected. The screen was there before it was announced, so
        // watching it a second time would tell the work area twice and give three.
        QCOMPARE(told.size(), steps.size());
    }
};

FEXLO_TEST(ScreenChangesTest)
#include "ScreenChangesTest.moc"
