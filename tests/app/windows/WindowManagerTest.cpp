/*
 * Checks which windows a WindowManager holds, where it places them and what it remembers of their
 * frames. Most tests open kinds through the manager of an AppModelFixture and inspect the widget
 * it hands back; one builds its own manager around a factory, to control the widget's size. A
 * closed window is dropped only after the event loop has run, so tests that reopen a kind first
 * wait until window() returns null. Frames are stored in the preferences' defaults under an
 * autosave name, and the parsing test reads them from a settings file of its own.
 */
#include "app/shell/AppModel.h"
#include "app/windows/WindowFrames.h"
#include "app/windows/WindowManager.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/support/TestRegistry.h"

#include <QGuiApplication>
#include <QScreen>

class WindowManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void kindsAndTitles_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("resizable");
        QTest::newRow("drill") << "drill" << "Today's Drill" << false;
        QTest::newRow("profile") << "profile" << "Mistake Profile" << true;
        QTest::newRow("onboarding") << "onboarding" << "Welcome to Quendix" << false;
        QTest::newRow("settings") << "settings" << "Quendix Settings" << false;
        QTest::newRow("consent") << "consent" << "AI services" << false;
    }
    void kindsAndTitles()
    {
        QFETCH(QString, raw);
        QFETCH(QString, title);
        QFETCH(bool, resizable);
        const std::optional<WindowKind> kind = WindowKinds::fromRawValue(raw);
        QVERIFY(kind);
        QCOMPARE(WindowKinds::rawValue(*kind), raw);
        QCOMPARE(WindowKinds::title(*kind), title);
        QCOMPARE(WindowKinds::style(*kind).resizable, resizable);
        // Raw values are case-sensitive: "drill" becomes "Drill" here, which must match no kind.
        QVERIFY(!WindowKinds::fromRawValue(raw.left(1).toUpper() + raw.mid(1)));
    }

    void oneWindowPerKind()
    {
        AppModelFixture f;
        WindowManager &windows = f.model->windows();
        windows.open(WindowKind::settings);
        QWidget *first = windows.window(WindowKind::settings);
        QVERIFY(first);
        QCOMPARE(first->windowTitle(), QStringLiteral("Quendix Settings"));
        QVERIFY(first->isVisible());
        windows.open(WindowKind::settings);
        // The same pointer shows that the second open reused the widget instead of building
        // another.
        QCOMPARE(windows.window(WindowKind::settings), first);
        QCOMPARE(windows.openKinds(), QList<WindowKind>{WindowKind::settings});
    }

    void aClosedWindowIsBuiltAfresh()
    {
        AppModelFixture f;
        WindowManager &windows = f.model->windows();
        windows.open(WindowKind::consent);
        // QPointer turns null when the widget is destroyed, so the test can check its deletion
        // apart from the manager forgetting it; a plain pointer would dangle.
        QPointer<QWidget> first = windows.window(WindowKind::consent);
        windows.close(WindowKind::consent);
        // Forgotten one turn later.
        QCOMPARE(windows.window(WindowKind::consent), first.data());
        // The QTRY macros run the event loop while they wait, which lets the postponed removal
        // happen.
        QTRY_VERIFY(!windows.window(WindowKind::consent));
        QTRY_VERIFY(first.isNull());
        windows.open(WindowKind::consent);
        // The first widget is already destroyed at this point, so whatever is returned here must
        // be a new one.
        QVERIFY(windows.window(WindowKind::consent));
        QVERIFY(windows.window(WindowKind::consent)->isVisible());
    }

    void closingAKindWithoutWindowDoesNothing()
    {
        AppModelFixture f;
        f.model->windows().close(WindowKind::drill);
        QVERIFY(f.model->windows().openKinds().isEmpty());
    }

    void profileIsTheOnlyResizableWindow()
    {
        AppModelFixture f;
        f.model->windows().open(WindowKind::profile);
        QWidget *profile = f.model->windows().window(WindowKind::profile);
        QCOMPARE(profile->size(), QSize(820, 540));
        QCOMPARE(profile->minimumSize(), QSize(640, 420));
        f.model->windows().open(WindowKind::drill);
        QWidget *drill = f.model->windows().window(WindowKind::drill);
        // A window that can't be resized shows as equal minimum and maximum sizes.
        QCOMPARE(drill->minimumSize(), drill->maximumSize());
    }

    void windowsAreCentredAtTheSizeTheyAreShownAt_data()
    {
        QTest::addColumn<QSize>("ownSize");
        QTest::addColumn<QSize>("shown");
        QTest::newRow("view sizes its window") << QSize(480, 407) << QSize(480, 407);
        // QSize() is invalid, so the factory leaves its widget unsized and the manager has to
        // apply the size from the kind's style.
        QTest::newRow("empty frame") << QSize() << WindowKinds::style(WindowKind::onboarding).size;
    }
    void windowsAreCentredAtTheSizeTheyAreShownAt()
    {
        QFETCH(QSize, ownSize);
        QFETCH(QSize, shown);
        AppModelFixture f;
        // This factory ignores the kind it is asked for and returns a bare widget, so the size and
        // place seen below come from ownSize and the manager alone.
        WindowManager windows(f.model->prefs(), [ownSize](WindowKind) {
            auto window = std::make_unique<QWidget>();
            if (ownSize.isValid())
                window->setFixedSize(ownSize);
            return window;
        });
        windows.open(WindowKind::onboarding);
        QWidget *window = windows.window(WindowKind::onboarding);
        QCOMPARE(window->size(), shown);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // Where the window was placed (its frame's corner) with the size it shows.
        const QPoint centre = QRect(window->pos(), window->size()).center();
        // QRect::center() gives whole pixels, so odd and even extents can differ by one: rows 0 to
        // 406 centre on 203, the exact middle, while rows 0 to 599 centre on 299 instead of 299.5.
        QVERIFY2(qAbs(centre.x() - screen.center().x()) <= 1 && qAbs(centre.y() - screen.center().y()) <= 1,
                 qPrintable(QStringLiteral("window centre %1,%2 on a screen centred at %3,%4")
                                .arg(centre.x())
                                .arg(centre.y())
                                .arg(screen.center().x())
                                .arg(screen.center().y())));
    }

    // Profile and settings reopen where they were left; the others open centred.
    void framesAreRememberedUnderTheirAutosaveNames_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("autosaveName");
        QTest::addColumn<bool>("sizeKept");
        QTest::newRow("profile") << "profile" << "FexloProfile" << true;
        QTest::newRow("settings") << "settings" << "FexloSettings" << false;
        QTest::newRow("drill") << "drill" << "" << false;
    }
    void framesAreRememberedUnderTheirAutosaveNames()
    {
        QFETCH(QString, raw);
        QFETCH(QString, autosaveName);
        QFETCH(bool, sizeKept);
        const WindowKind kind = *WindowKinds::fromRawValue(raw);
        QCOMPARE(WindowKinds::style(kind).autosaveName, autosaveName);
        AppModelFixture f;
        WindowManager &windows = f.model->windows();
        windows.open(kind);
        QWidget *window = windows.window(kind);
        const QSize opened = window->size();
        // Size and corner both change before closing, so the reopened window shows which of the
        // two was restored.
        window->resize(opened - QSize(40, 30));
        window->move(7, 11);
        windows.close(kind);
        // Until the manager lets go of the closed window, window(kind) can still return it, and
        // the checks after reopening would look at the old widget.
        QTRY_VERIFY(!windows.window(kind));
        const std::optional<QRect> saved = WindowFrames::saved(f.model->prefs().defaults(), autosaveName);
        // A kind with an empty autosave name must leave no frame behind.
        QCOMPARE(saved.has_value(), !autosaveName.isEmpty());

        windows.open(kind);
        window = windows.window(kind);
        if (autosaveName.isEmpty()) {
            QVERIFY(window->pos() != QPoint(7, 11));
            return;
        }
        QCOMPARE(window->pos(), QPoint(7, 11));
        // The profile opens at 820 by 540, is shrunk to 780 by 510 and must come back at that
        // size; settings gets its corner back but opens at its usual size.
        QCOMPARE(window->size(), sizeKept ? opened - QSize(40, 30) : opened);
    }

    // A stored frame reads "x y width height", separated by spaces. The corner may be negative,
    // but a missing number, a word or a zero width voids the whole value rather than just that
    // part.
    void savedFramesAreReadStrictly_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QRect>("frame");
        QTest::newRow("four numbers") << "10 20 300 200" << QRect(10, 20, 300, 200);
        QTest::newRow("negative corner") << "-5 -8 300 200" << QRect(-5, -8, 300, 200);
        QTest::newRow("three numbers") << "10 20 300" << QRect();
        QTest::newRow("not a number") << "10 x 300 200" << QRect();
        QTest::newRow("empty size") << "10 20 0 200" << QRect();
        QTest::newRow("missing") << "" << QRect();
    }
    void savedFramesAreReadStrictly()
    {
        QFETCH(QString, stored);
        QFETCH(QRect, frame);
        TempSettings settings;
        QSettings domain(settings.path() + QStringLiteral("/frames.ini"), QSettings::IniFormat);
        // The "missing" row writes no key at all, instead of storing an empty string.
        if (!stored.isEmpty())
            domain.setValue(WindowFrames::key(QStringLiteral("FexloProfile")), stored);
        QCOMPARE(WindowFrames::saved(domain, QStringLiteral("FexloProfile")).value_or(QRect()), frame);
    }

    void aFrameOffEveryScreenOpensCentred()
    {
        AppModelFixture f;
        // Saved before the first open, so the manager finds this frame when it places the window.
        // It reaches only to about -4440 across and -4580 down, far from the primary screen.
        WindowFrames::save(f.model->prefs().defaults(), QStringLiteral("FexloSettings"), QRect(-5000, -5000, 560, 420));
        f.model->windows().open(WindowKind::settings);
        QWidget *window = f.model->windows().window(WindowKind::settings);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(QRect(window->pos(), window->size()).center()));
    }
};

FEXLO_TEST(WindowManagerTest)
#include "WindowManagerTest.moc"
