#include "app/qa/ScreenshotMode.h"
#include "app/qa/ScreenshotScenes.h"
#include "app/qa/ScreenshotSources.h"
#include "tests/app/shell/ProgramRun.h"
#include "tests/support/EdgePixels.h"
#include "tests/support/ScopedUmask.h"
#include "tests/support/TestRegistry.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Every scene of the mode in run order, each named as listed: 45 in all.
const QStringList everyScene{
    "01-panel-check", "30-translate-result", "31-translate-empty", "32-translate-loading",
    "33-translate-not-on-server", "01b-panel-long-text", "02-panel-say-it", "03-panel-mixed", "04-panel-try-again",
    "04l-panel-try-again-hint", "04m-panel-try-again-writing", "04b0-panel-actions-closed",
    "04b-panel-actions-menu", "04c-panel-explain-more", "04d-panel-wrong", "04e-panel-wrong-sent",
    "04f-panel-did-you-mean", "04g-panel-did-you-mean-picked", "04h-panel-meaning-check",
    "04i-panel-meaning-say-it", "04j-panel-meaning-did-you-mean", "04k-panel-wrong-meaning", "05b-panel-skeleton",
    "05-panel-streaming", "06-panel-typing-empty", "07-panel-offline", "08-panel-error",
    "09-panel-reading-selection", "10-menubar", "11-menubar-first-run", "12-drill-prompt",
    "13-drill-revealed", "14-drill-empty", "15b-profile-today", "15-profile-overview",
    "16-profile-empty", "17-onboarding-step1", "18-onboarding-step2", "19-onboarding-step3", "20-onboarding-step4",
    "25-ai-consent", "21-settings-general", "22-settings-learning", "23-settings-profile", "24-settings-advanced"};

// The scenes of the tray popover: drawn as the tray shows it, clipped to its rounded
// outline. Every other picture is a window's or the panel's content, square up to its edges.
const QStringList popoverScenes{"10-menubar", "11-menubar-first-run"};

QStringList selected(const QString &filter)
{
    QStringList names;
    for (const QString &name : everyScene) {
        if (ScreenshotMode::isSceneSelected(name, filter))
            names.append(name);
    }
    return names;
}

} // namespace

// Screenshot mode: which scenes a filter selects, and the program writing its pictures.
class ScreenshotModeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filterSelectsByPrefix_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << "" << everyScene;
        QTest::newRow("01") << "01" << QStringList{"01-panel-check", "01b-panel-long-text"};
        QTest::newRow("04b") << "04b" << QStringList{"04b0-panel-actions-closed", "04b-panel-actions-menu"};
        QTest::newRow("trimmed pieces") << " 30-translate-result ,\t25 " << QStringList{"30-translate-result", "25-ai-consent"};
        QTest::newRow("empty piece dropped") << "01,,02" << QStringList{"01-panel-check", "01b-panel-long-text", "02-panel-say-it"};
        QTest::newRow("blank piece selects all") << "01, " << everyScene;
        QTest::newRow("prefix, not substring") << "panel" << QStringList{};
        QTest::newRow("case-sensitive") << "04B" << QStringList{};
        QTest::newRow("2") << "2" << QStringList{"20-onboarding-step4", "25-ai-consent", "21-settings-general",
                                                   "22-settings-learning", "23-settings-profile", "24-settings-advanced"};
        QTest::newRow("3") << "3" << QStringList{"30-translate-result", "31-translate-empty", "32-translate-loading",
                                                   "33-translate-not-on-server"};
        QTest::newRow("15") << "15" << QStringList{"15b-profile-today", "15-profile-overview"};
        QTest::newRow("05") << "05" << QStringList{"05b-panel-skeleton", "05-panel-streaming"};
        QTest::newRow("newline is not trimmed") << "01\n" << QStringList{};
        QTest::newRow("1") << "1" << QStringList{"10-menubar", "11-menubar-first-run", "12-drill-prompt",
                                                   "13-drill-revealed", "14-drill-empty", "15b-profile-today",
                                                   "15-profile-overview", "16-profile-empty", "17-onboarding-step1",
                                                   "18-onboarding-step2", "19-onboarding-step3"};
        QTest::newRow("10") << "10" << QStringList{"10-menubar"};
        QTest::newRow("12") << "12" << QStringList{"12-drill-prompt"};
    }
    void filterSelectsByPrefix()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(selected(filter), expected);
    }

    // The mode writes every listed scene, in order, and nothing else.
    void builtScenesAreTheListedOnes()
    {
        QCOMPARE(everyScene.size(), 45);
        QCOMPARE(ScreenshotScenes::names(), everyScene);
    }

    void sourcesOfSampleApps_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("bundleID");
        QTest::newRow("Slack") << "Slack" << "com.tinyspeck.slackmacgap";
        QTest::newRow("WhatsApp") << "WhatsApp" << "net.whatsapp.WhatsApp";
        QTest::newRow("Mail") << "Mail" << "com.apple.mail";
        QTest::newRow("TextEdit") << "TextEdit" << "com.apple.TextEdit";
        QTest::newRow("unknown") << "LinkedIn" << "";
    }
    void sourcesOfSampleApps()
    {
        QFETCH(QString, app);
        QFETCH(QString, bundleID);
        const SourceContext source = ScreenshotSources::source(app);
        QCOMPARE(source.appName, app);
        QCOMPARE(source.bundleID.value_or(QString()), bundleID);
        QCOMPARE(source.pid, 0);
        QVERIFY(source.hadSelection);
    }

    void unwritableFolderFails()
    {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QCOMPARE(ScreenshotMode::writeShot(image, QStringLiteral("x"), QStringLiteral("/proc/none")),
                 QStringLiteral("screenshot x -> failed"));
        QCOMPARE(ScreenshotMode::writeShot(QImage(), QStringLiteral("x"), QDir::tempPath()),
                 QStringLiteral("screenshot x -> failed"));
    }

    // The program as a user starts it, offscreen with clean settings, in each appearance
    // (both runs at once): one line per scene in order, one picture each, and no text on
    // any picture that a user could not read.
    void programWritesEveryScene()
    {
        // The run inherits the mask; the pictures and their folder are private whatever it is.
        const ScopedUmask commonMask(022);
        QTemporaryDir out;
        const QStringList appearances{QStringLiteral("light"), QStringLiteral("dark")};
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (const QString &appearance : appearances) {
            auto &run = *runs.emplace_back(std::make_unique<ProgramRun>());
            QProcessEnvironment env = run.environment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
            env.remove(QStringLiteral("FEXLO_SHOTS"));
            env.insert(QStringLiteral("FEXLO_SHOTS_APPEARANCE"), appearance);
            env.remove(QStringLiteral("FEXLO_SHOTS_EXPLAIN"));
            run.start({QStringLiteral("--screenshots"), out.filePath(appearance)}, env);
        }
        QStringList unreadable;
        for (qsizetype i = 0; i < appearances.size(); ++i) {
            ProgramRun &run = *runs[size_t(i)];
            // Every scene waits almost a second before its capture; a sanitizer build on a
            // small machine needs minutes for all of them.
            const std::optional<int> code = run.waitForExit(std::chrono::seconds(280));
            QVERIFY2(code.has_value(), qPrintable(run.standardError()));
            QCOMPARE(*code, 0);

            const QString printed = QString::fromUtf8(run.process().readAllStandardOutput());
            const QStringList names = ScreenshotScenes::names();
            QStringList expected;
            for (const QString &name : names)
                expected.append(QStringLiteral("screenshot %1 -> ok (offscreen)").arg(name));
            QCOMPARE(printed.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
            const QString errors = run.standardError();
            QVERIFY2(!errors.contains(QStringLiteral("qrc:/")), qPrintable(errors));
            for (const QString &line : errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line.startsWith(QLatin1String("unreadable ")))
                    unreadable.append(appearances[i] + QLatin1Char(' ') + line);
            }

            const QDir shots(out.filePath(appearances[i]));
            QCOMPARE(QFileInfo(shots.path()).permissions() & 0x0077, QFileDevice::Permissions());
            for (const QString &name : names) {
                const QString picture = shots.filePath(name + QStringLiteral(".png"));
                QCOMPARE(QFileInfo(picture).permissions() & 0x0077, QFileDevice::Permissions());
                const QImage image(picture);
                QVERIFY2(!image.isNull(), qPrintable(name));
                const QSize size = expectedSize(name, image.size());
                QVERIFY2(image.size() == size, qPrintable(QStringLiteral("%1: %2x%3").arg(name).arg(image.width()).arg(image.height())));
                QVERIFY2(!isBlank(image), qPrintable(name));
                const QString corners = cornersFault(image, popoverScenes.contains(name));
                QVERIFY2(corners.isEmpty(), qPrintable(appearances[i] + QLatin1Char(' ') + name + QStringLiteral(": ") + corners));
            }
            QCOMPARE(shots.entryList(QDir::Files).size(), names.size());
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
    }

    // The popover's pictures ask the offscreen platform for no window mask: nothing shows
    // the window, and the platform, which can't set one, would say so on standard error.
    void popoverScenesAskForNoMask()
    {
        ProgramRun run;
        QTemporaryDir out;
        QProcessEnvironment env = run.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("FEXLO_SHOTS"), popoverScenes.join(QLatin1Char(',')));
        run.start({QStringLiteral("--screenshots"), out.path()}, env);
        const std::optional<int> code = run.waitForExit(std::chrono::seconds(120));
        QVERIFY2(code.has_value(), qPrintable(run.standardError()));
        QCOMPARE(*code, 0);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files).size(), popoverScenes.size());
        QVERIFY2(!run.standardError().contains(QStringLiteral("window mask")), qPrintable(run.standardError()));
    }

private:
    // Panel shots are the panel's width and as tall as their content; the profile
    // window's sizes are set per scene.
    static QSize expectedSize(const QString &name, QSize actual)
    {
        if (name == QLatin1String("15b-profile-today"))
            return {860, 560};
        if (name == QLatin1String("15-profile-overview"))
            return {860, 640};
        if (name == QLatin1String("16-profile-empty"))
            return {820, 520};
        if (name.contains(QLatin1String("-panel-")))
            return actual.height() >= 100 && actual.height() <= 600 ? QSize(620, actual.height()) : QSize();
        return actual.width() >= 280 && actual.height() >= 150 ? actual : QSize();
    }
    // What is wrong with the picture's corners and edges, or nothing. Rounded: each corner
    // pixel is transparent, and the picture is opaque where the outline's arcs begin (12
    // pixels in from each corner) and in its middle. Square: the corner pixels are opaque.
    // Either way the outermost rows and columns are opaque between the corners' arcs: a
    // translucent edge pixel is a dark line on a desktop without a compositor.
    static QString cornersFault(const QImage &image, bool rounded)
    {
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        QString fault;
        auto expect = [&](QPoint at, int alpha) {
            if (image.pixelColor(at).alpha() != alpha)
                fault += QStringLiteral("alpha %1 at %2,%3 (want %4); ")
                             .arg(image.pixelColor(at).alpha()).arg(at.x()).arg(at.y()).arg(alpha);
        };
        for (const QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
            expect(corner, rounded ? 0 : 255);
        if (rounded) {
            for (const QPoint inside : {QPoint(12, 12), QPoint(right - 12, 12), QPoint(12, bottom - 12),
                                        QPoint(right - 12, bottom - 12), QPoint(right / 2, bottom / 2)})
                expect(inside, 255);
        }
        const QList<QPoint> edge = edgePixels(image.size(), rounded ? 12 : 0);
        const auto translucent = std::find_if(edge.cbegin(), edge.cend(),
                                              [&](QPoint at) { return image.pixelColor(at).alpha() != 255; });
        if (translucent != edge.cend())
            expect(*translucent, 255);
        return fault;
    }
    // A picture with one colour all over shows nothing.
    static bool isBlank(const QImage &image)
    {
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 7) {
            for (int x = 0; x < image.width(); x += 7) {
                if (image.pixel(x, y) != first)
                    return false;
            }
        }
        return true;
    }
};

FEXLO_TEST(ScreenshotModeTest)
#include "ScreenshotModeTest.moc"
