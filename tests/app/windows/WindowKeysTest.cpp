#include "app/ui/Theme.h"
#include "app/windows/FirstRunWindows.h"
#include "app/windows/LearningWindows.h"
#include "app/windows/OnboardingViewModel.h"
#include "app/windows/QuickWindowHost.h"
#include "tests/app/shell/AppModelFixture.h"
#include "tests/app/windows/DrillFixture.h"
#include "tests/app/windows/FirstRunFixture.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTest>

// Keys pressed as a user presses them on the real views (rendered offscreen). The pop-up
// lists of the onboarding's first step, opened with the mouse: while a list is open the
// arrows move its highlight, Return picks the highlighted row and Escape closes it
// unchanged, and the page behind sees none of these keys; with the list closed, Return
// is the page's again. The drill window closes on Escape.
class WindowKeysTest : public QObject
{
    Q_OBJECT

    QQmlEngine engine;

    struct Onboarding
    {
        FirstRunFixture f;
        std::unique_ptr<QWidget> window;
        QuickWindowHost *host = nullptr;
        OnboardingViewModel *model = nullptr;

        Onboarding(QQmlEngine &engine)
        {
            FirstRunWindows::Services services{&f.prefs, &f.shortcuts, &f.grabber, &f.access, &f.loginItem};
            window = FirstRunWindows::onboarding(engine, services, f.routes());
            host = static_cast<QuickWindowHost *>(window.get());
            model = static_cast<OnboardingViewModel *>(host->viewModel());
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // The step puts the keys on its first control once it is shown.
            QTRY_VERIFY(host->view()->property("stepFocus").value<QObject *>());
        }

        QQuickItem *list(const QString &name) const { return host->view()->findChild<QQuickItem *>(name); }
        static bool isOpen(QQuickItem *list)
        {
            const auto *popup = list->property("popup").value<QObject *>();
            return popup && popup->property("visible").toBool();
        }
        void click(QQuickItem *item)
        {
            const QPointF centre = item->mapToItem(host->view(), QPointF(item->width() / 2, item->height() / 2));
            QTest::mouseClick(host->quickWidget(), Qt::LeftButton, {}, centre.toPoint());
        }
        void press(int key) { QTest::keyClick(host->quickWidget(), Qt::Key(key)); }
        int index(const QString &name) const { return name == QLatin1String("level") ? model->levelIndex() : model->nativeIndex(); }
    };

private Q_SLOTS:
    void initTestCase()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        NativeLanguage::setCurrent(NativeLanguage::tr);
    }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void keysOfAnOpenList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("moved"); // rows from the value before
        QTest::addColumn<bool>("open");
        const QList<int> downDown{Qt::Key_Down, Qt::Key_Down};
        for (const QString &list : {QStringLiteral("native-language"), QStringLiteral("level")}) {
            const QByteArray name = list.toUtf8();
            QTest::newRow(name + ": arrows move the highlight only") << list << downDown << 0 << true;
            QTest::newRow(name + ": Return picks the highlighted row")
                << list << (downDown + QList<int>{Qt::Key_Return}) << 2 << false;
            QTest::newRow(name + ": Enter too") << list << QList<int>{Qt::Key_Down, Qt::Key_Enter} << 1 << false;
            QTest::newRow(name + ": Up again") << list << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}
                                               << 1 << false;
            QTest::newRow(name + ": Escape closes it unchanged") << list << (downDown + QList<int>{Qt::Key_Escape}) << 0
                                                                 << false;
        }
    }
    void keysOfAnOpenList()
    {
        QFETCH(QString, list);
        QFETCH(QList<int>, keys);
        QFETCH(int, moved);
        QFETCH(bool, open);
        // The level starts at the first row so that the rows below it can be reached.
        Onboarding o(engine);
        o.model->setLevelIndex(0);
        QQuickItem *picker = o.list(list);
        QVERIFY(picker);
        const int before = o.index(list);
        o.click(picker);
        QTRY_VERIFY(Onboarding::isOpen(picker));
        for (const int key : std::as_const(keys))
            o.press(key);
        QTRY_COMPARE(Onboarding::isOpen(picker), open);
        QCOMPARE(o.index(list), before + moved);
        // The page behind stays where it was, and its window stays open.
        QCOMPARE(o.model->step(), 0);
        QVERIFY(o.f.calls.isEmpty());
        QVERIFY(o.window->isVisible());
    }

    // Once the list is closed, Return runs the page's Continue as before.
    void returnAfterTheListIsThePages()
    {
        Onboarding o(engine);
        QQuickItem *picker = o.list(QStringLiteral("native-language"));
        QVERIFY(picker);
        o.click(picker);
        QTRY_VERIFY(Onboarding::isOpen(picker));
        o.press(Qt::Key_Down);
        o.press(Qt::Key_Return);
        QTRY_VERIFY(!Onboarding::isOpen(picker));
        QCOMPARE(o.model->step(), 0);
        o.press(Qt::Key_Return);
        QCOMPARE(o.model->step(), 1);
    }

    // Escape closes the drill, from the answer field while answering and from the window
    // once the answer is shown; nothing is graded.
    void escapeClosesTheDrill_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("answering") << false;
        QTest::newRow("answer shown") << true;
    }
    void escapeClosesTheDrill()
    {
        QFETCH(bool, checked);
        AppModelFixture app;
        app.clock.setNow(DrillFixture::now);
        ModelContext &context = app.model->container().mainContext();
        const auto record = DrillFixture::mistake(QStringLiteral("She goed home."), QStringLiteral("She went home."),
                                                  QStringLiteral("goed"), QStringLiteral("went"));
        context.insert(record);
        context.save();
        int closes = 0;
        DrillViewModel::Routes routes;
        routes.close = [&closes] { ++closes; };
        std::unique_ptr<QWidget> window = LearningWindows::drill(engine, context, app.model->prefs(), app.clock, routes);
        auto *host = static_cast<QuickWindowHost *>(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTest::keyClicks(host->quickWidget(), QStringLiteral("She went home."));
        if (checked)
            QTest::keyClick(host->quickWidget(), Qt::Key_Return);
        auto *model = static_cast<DrillViewModel *>(host->viewModel());
        QCOMPARE(model->revealed(), checked);
        QCOMPARE(model->answer(), QStringLiteral("She went home."));
        QTest::keyClick(host->quickWidget(), Qt::Key_Escape);
        QCOMPARE(closes, 1);
        QCOMPARE(record->reps, qint64(0));
    }
};

FEXLO_TEST(WindowKeysTest)
#include "WindowKeysTest.moc"
