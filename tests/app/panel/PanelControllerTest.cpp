/*
 * Checks where and how high the panel controller opens its window, when it closes it, and how it
 * makes sure afterwards that the window really is on screen. The controller works on a fake
 * surface, fake screens and a fake clock, so a test can play the user, the window manager and the
 * display server by changing plain fields. A show sets frame and order at once, while its check is
 * queued and reports through the verified signal after an event-loop turn or when the surface is
 * mapped. Tests of that check therefore create their signal spy first and then let the loop run.
 */
#include "app/panel/PanelController.h"
#include "app/panel/PanelTiming.h"
#include "app/panel/PanelGeometry.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TestRegistry.h"

#include <QSignalSpy>

namespace {

// Held by both the test and the surface the controller owns, so a test can change what the window
// reports and count the calls made to it.
struct FakeSurfaceState
{
    QRect frame{0, 0, 620, 160};
    bool visible = false;
    bool exposedWhenVisible = true;
    double opacity = 1;
    // At 0 the content counts as unmeasured, and the panel opens at the current frame height. That
    // is why tests that leave this alone expect 160.
    double contentHeight = 0;
    // What the content measures once laid out, when its layout is behind.
    std::optional<double> laidOutHeight;
    int setFrameCalls = 0;
    int renders = 0;
    int orderFronts = 0;
    bool activated = false;
    // A window manager that puts the window somewhere else than asked.
    std::optional<QRect> forcedFrame;
    // Where the display server has the window while the window system reports `frame`.
    std::optional<QRect> onScreen;
    PanelSurfaceListener *listener = nullptr;
};

class FakeSurface : public PanelSurface
{
public:
    explicit FakeSurface(std::shared_ptr<FakeSurfaceState> state) : m(std::move(state)) { }
    QRect frame() const override { return m->frame; }
    QRect frameOnScreen() const override { return m->onScreen.value_or(m->frame); }
    void setFrame(const QRect &frame) override
    {
        // The forced frame is used up by one call: the first placement goes astray and the next is
        // obeyed, so a correction by the controller can succeed.
        m->frame = m->forcedFrame ? *std::exchange(m->forcedFrame, std::nullopt) : frame;
        // A new placement ends any disagreement: from here frameOnScreen() gives the frame again
        // until a test sets onScreen anew.
        m->onScreen.reset();
        ++m->setFrameCalls;
    }
    bool isVisible() const override { return m->visible; }
    // Being visible is not enough: with exposedWhenVisible off, the window has been ordered front
    // but not yet mapped.
    bool isExposed() const override { return m->visible && m->exposedWhenVisible; }
    double opacity() const override { return m->opacity; }
    void setOpacity(double opacity) override { m->opacity = opacity; }
    void layOut() override
    {
        // The pending height becomes the content height once. A controller that measured before
        // calling layOut() would still read the old one.
        if (m->laidOutHeight)
            m->contentHeight = *std::exchange(m->laidOutHeight, std::nullopt);
    }
    double contentHeight() const override { return m->contentHeight; }
    void orderFront(bool activate) override
    {
        m->visible = true;
        m->activated = activate;
        ++m->orderFronts;
    }
    void orderOut() override { m->visible = false; }
    void renderUnmapped() override { ++m->renders; }
    // There is no real window behind this surface, so the tests cover the controller's decisions
    // and no drawing.
    QQuickWindow *quickWindow() const override { return nullptr; }
    // Kept so that a test can send the window manager's notice itself, through surfaceMapped().
    void setListener(PanelSurfaceListener *listener) override { m->listener = listener; }

private:
    std::shared_ptr<FakeSurfaceState> m;
};

class FakeScreens : public PanelScreens
{
public:
    QList<Screen> list;
    int primary = 0;
    QPoint pointer;
    QList<Screen> screens() const override { return list; }
    // -1 stands for no screen at all, which the test with an empty list relies on.
    int primaryIndex() const override { return list.isEmpty() ? -1 : primary; }
    QPoint mouse() const override { return pointer; }
};

// Two screens side by side; the right one is smaller and sits lower.
const PanelScreens::Screen left{QRect(0, 0, 1280, 800), QRect(0, 30, 1280, 770)};
// The second rectangle is the visible area, which placement uses. On the left screen it starts 30
// px down; here both are equal, but the origin is not 0, so a forgotten screen offset would show.
const PanelScreens::Screen right{QRect(1280, 100, 1024, 768), QRect(1280, 100, 1024, 768)};

} // namespace

class PanelControllerTest : public QObject
{
    Q_OBJECT

    struct Fixture
    {
        // Created before the controller, which receives the screens at once and the surface state
        // later, through the factory.
        std::shared_ptr<FakeSurfaceState> surface = std::make_shared<FakeSurfaceState>();
        std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
        FakeClock clock;
        int made = 0;
        int cancelled = 0;
        bool actionsOpen = false;
        // Declared last and so destroyed first: its hooks and factory capture this and use the
        // counters above.
        std::unique_ptr<PanelController> controller;

        Fixture()
        {
            screens->list = {left, right};
            controller = std::make_unique<PanelController>(
                [this] {
                    // Every surface made shares the one state, so `made` is what tells whether a
                    // second window was created.
                    ++made;
                    return std::make_unique<FakeSurface>(surface);
                },
                screens, clock);
            // In order: cancel the run, ask whether the actions list is open, close that list.
            // Hooks not given here stay empty, and the controller has to do without them.
            controller->setHooks({[this] { ++cancelled; }, [this] { return actionsOpen; },
                                  [this] { actionsOpen = false; }});
        }
    };

private Q_SLOTS:
    void openingHeight_data()
    {
        // Above 40 the content height is rounded up and used as it is; 40.5 gives 41, so the
        // minimum of 120 does not apply to it. At 40 or less the larger of the current height and
        // 120 is used: 300 stays 300, 90 becomes 120.
        QTest::addColumn<double>("content");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("height");
        QTest::newRow("content height rounds up") << 236.2 << 160 << 237;
        QTest::newRow("40 or less is not trusted: current height") << 40.0 << 300 << 300;
        QTest::newRow("untrusted, never below 120") << 12.0 << 90 << 120;
        QTest::newRow("just over 40 is trusted") << 40.5 << 300 << 41;
    }
    void openingHeight()
    {
        QFETCH(double, content);
        QFETCH(int, current);
        QFETCH(int, height);
        QCOMPARE(PanelGeometry::openingHeight(content, current), height);
    }

    // Placement in Qt's coordinates: centred, its top a quarter of the way down.
    void placementOnEachScreen_data()
    {
        // Across, the 620 px panel is centred: (1280 - 620) / 2 = 330 on the left screen, 1280 +
        // (1024 - 620) / 2 = 1482 on the right. The panel's own height has no part in where its
        // top goes.
        QTest::addColumn<QPoint>("mouse");
        QTest::addColumn<QRect>("frame");
        // Left visible area: y 30..800, height 770; top at 30 + 192.5 = 222.5 → 223 (halves away from zero).
        QTest::newRow("mouse on the first screen") << QPoint(100, 100) << QRect(330, 223, 620, 237);
        // Right: y 100..868, height 768; top at 100 + 192 = 292.
        QTest::newRow("mouse on the second screen") << QPoint(1500, 500) << QRect(1482, 292, 620, 237);
        QTest::newRow("mouse outside every screen: the first one") << QPoint(-50, -50) << QRect(330, 223, 620, 237);
    }
    void placementOnEachScreen()
    {
        QFETCH(QPoint, mouse);
        QFETCH(QRect, frame);
        Fixture f;
        f.screens->pointer = mouse;
        // Rounded up to the 237 in every expected frame; rounding to the nearest would give 236.
        f.surface->contentHeight = 236.4;
        f.controller->show();
        QCOMPARE(f.surface->frame, frame);
        // The corner the controller remembers must be the one it placed, since later height
        // changes start from it.
        QCOMPARE(f.controller->topLeft(), frame.topLeft());
        QVERIFY(f.surface->visible);
        QVERIFY(f.surface->activated);
    }

    // The content is brought up to date before it is measured: the panel opens at the
    // height of what it is about to show, not of what it showed before. Behind can be the
    // views (a renewal waiting for the event loop) or their layout (worked out as the
    // window draws, which a hidden one doesn't).
    void showMeasuresTheSettledContent_data()
    {
        QTest::addColumn<bool>("viewsBehind");
        QTest::addColumn<bool>("layoutBehind");
        QTest::newRow("views renewed") << true << false;
        QTest::newRow("laid out") << false << true;
        QTest::newRow("both") << true << true;
    }
    void showMeasuresTheSettledContent()
    {
        QFETCH(bool, viewsBehind);
        QFETCH(bool, layoutBehind);
        Fixture f;
        // The last answer's height, 1,200 px, and the empty input's, 320 px, once both are done.
        f.surface->contentHeight = 1200;
        PanelController::Hooks hooks;
        // The hook stands in for the content catching up. With the layout behind, it leaves 1200
        // in place and queues 320 for layOut(), so the expected frame comes out only if the
        // controller runs the hook, then lays out, then measures.
        hooks.settleContent = [&f, viewsBehind, layoutBehind] {
            if (viewsBehind && !layoutBehind)
                f.surface->contentHeight = 320;
            if (layoutBehind)
                f.surface->laidOutHeight = 320;
        };
        // Replaces the fixture's hooks as a whole; nothing here needs the cancel counter or the
        // actions list.
        f.controller->setHooks(std::move(hooks));
        f.controller->show();
        QCOMPARE(f.surface->frame, PanelGeometry::frame(left.visible, 320));
    }

    void narrowScreenThenResizeGoesBackTo620()
    {
        Fixture f;
        f.screens->list = {{QRect(0, 0, 500, 800), QRect(0, 0, 500, 800)}};
        f.controller->show();
        // The opening width gives way to the screen: 500 - 16 = 484.
        QCOMPARE(f.surface->frame.width(), 484);
        f.controller->applyContentHeight(300);
        QCOMPARE(f.surface->frame.width(), 620);
    }

    void showSetsTheFrameOnlyWhenItChanges()
    {
        Fixture f;
        f.surface->contentHeight = 200;
        f.controller->show();
        // One call, from the initial (0, 0, 620, 160) to the centred frame 200 high.
        QCOMPARE(f.surface->setFrameCalls, 1);
        f.controller->close();
        f.controller->show();
        // Closing hides the surface and leaves its frame alone, so the second show works out the
        // same rectangle and has nothing to set.
        QCOMPARE(f.surface->setFrameCalls, 1);
    }

    void contentHeightKeepsTheTopLeft_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("expected");
        // All rows start from an open panel 237 high. 236.6 rounds up to that same 237, and 0 is
        // no usable measurement, so both leave the height as it was.
        QTest::newRow("grows, rounded up") << 400.2 << 401;
        QTest::newRow("rounds up to the same height: unchanged") << 236.6 << 237;
        QTest::newRow("zero is ignored") << 0.0 << 237;
        QTest::newRow("shrinks") << 130.0 << 130;
    }
    void contentHeightKeepsTheTopLeft()
    {
        QFETCH(double, height);
        QFETCH(int, expected);
        Fixture f;
        f.surface->contentHeight = 237;
        f.controller->show();
        // Taken after the show has placed the panel; before it, the surface is still at (0, 0).
        const QPoint corner = f.surface->frame.topLeft();
        f.controller->applyContentHeight(height);
        QCOMPARE(f.surface->frame.height(), expected);
        QCOMPARE(f.surface->frame.topLeft(), corner);
    }

    void draggedCornerIsKeptUntilForgotten()
    {
        Fixture f;
        f.controller->show();
        // Writing the frame directly is the user's drag: the surface moves without a setFrame(),
        // and the controller learns of it from handleMoved().
        f.surface->frame.moveTopLeft(QPoint(40, 50));
        f.controller->handleMoved();
        f.controller->applyContentHeight(500);
        QCOMPARE(f.surface->frame, QRect(40, 50, 620, 500));

        // After a wake or a change of screens the current corner is used.
        f.controller->forgetCorner();
        QVERIFY(!f.controller->topLeft());
        // No handleMoved() this time: with no corner remembered, the next height change has to
        // read (70, 80) from the surface itself.
        f.surface->frame.moveTopLeft(QPoint(70, 80));
        f.controller->applyContentHeight(300);
        QCOMPARE(f.surface->frame, QRect(70, 80, 620, 300));
    }

    void escapeClosesTheActionsListFirst()
    {
        Fixture f;
        f.controller->show();
        f.actionsOpen = true;
        // One press does one thing. While the list is open, Escape closes it and neither hides the
        // panel nor cancels the run; the next press does both.
        f.controller->handleEscape();
        QVERIFY(f.surface->visible);
        QVERIFY(!f.actionsOpen);
        QCOMPARE(f.cancelled, 0);
        f.controller->handleEscape();
        QVERIFY(!f.surface->visible);
        QCOMPARE(f.cancelled, 1);
    }

    void focusLossWithinTheGraceKeepsThePanel_data()
    {
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("closesOnResignKey");
        QTest::addColumn<bool>("stays");
        // The limit is inclusive: 400 ms after the show still counts as within the grace, 401 ms
        // does not. The last row shows that time doesn't matter once closing on focus loss is off.
        QTest::newRow("at 400 ms it stays") << 400 << true << true;
        QTest::newRow("at 401 ms it closes") << 401 << true << false;
        QTest::newRow("never closes when not allowed") << 5000 << false << true;
    }
    void focusLossWithinTheGraceKeepsThePanel()
    {
        QFETCH(int, afterMs);
        QFETCH(bool, closesOnResignKey);
        QFETCH(bool, stays);
        Fixture f;
        f.controller->setClosesOnResignKey(closesOnResignKey);
        f.controller->show();
        // The same setting decides activation: a panel that may not close on focus loss is brought
        // to the front without being activated.
        QCOMPARE(f.surface->activated, closesOnResignKey);
        // The fake clock moves at once, so the boundary is exact and no real time passes.
        f.clock.advance(std::chrono::milliseconds(afterMs));
        f.controller->handleFocusLost();
        QCOMPARE(f.surface->visible, stays);
    }

    void closeRecordsOnlyAVisiblePanel()
    {
        Fixture f;
        f.controller->close();
        // A close with nothing on screen still cancels the run but records no time, so the first
        // show doesn't look like a reopening.
        QCOMPARE(f.cancelled, 1);
        QVERIFY(!f.controller->closedAt());

        f.controller->show();
        f.clock.advance(std::chrono::seconds(3));
        f.controller->close();
        QCOMPARE(f.controller->closedAt(), f.clock.now());
        // Kept before the clock moves on, so a close that wrongly recorded again would differ by
        // three seconds.
        const QDateTime first = f.clock.now();
        f.clock.advance(std::chrono::seconds(3));
        f.controller->close(); // already hidden: closedAt stays, the run is still cancelled
        QCOMPARE(f.controller->closedAt(), first);
        QCOMPARE(f.cancelled, 3);
    }

    // A shortcut that closes the panel began a timing that no frame will end: the close
    // drops it, so the next opening measures only itself.
    void closeDropsTheOpenTiming()
    {
        Fixture f;
        f.controller->show();
        // Begun after the show, so the timing is still open when the close comes.
        PanelTiming::beginTiming();
        QVERIFY(PanelTiming::inProgress());
        f.controller->close();
        QVERIFY(!PanelTiming::inProgress());
        // The timing is static state shared by the whole process; anything left in it would reach
        // the tests that run later.
        PanelTiming::resetForTesting();
    }

    void warmUpRendersWithoutShowingOnce()
    {
        Fixture f;
        f.controller->warmUp();
        // The second warm-up finds the surface already made and renders nothing more. The show
        // below then uses that same surface instead of asking for another.
        f.controller->warmUp();
        QCOMPARE(f.made, 1);
        QCOMPARE(f.surface->renders, 1);
        QVERIFY(!f.surface->visible);
        f.controller->show();
        QCOMPARE(f.made, 1);
    }

    void verifyRecentresAPanelPlacedOffScreen()
    {
        Fixture f;
        f.surface->contentHeight = 237;
        // Used up by the show's own setFrame(), which puts the panel on neither screen. The
        // correction that follows is obeyed.
        f.surface->forcedFrame = QRect(5000, 5000, 620, 237);
        QSignalSpy verified(f.controller.get(), &PanelController::verified);
        // Announced before the show because the warning comes from the queued check. Qt Test also
        // fails the test if the message never comes.
        QTest::ignoreMessage(QtWarningMsg, "panel not visible after show; re-centring");
        f.controller->show();
        // wait() counts only signals that arrive while it runs the event loop, so this also shows
        // that the check doesn't happen inside show().
        QVERIFY(verified.wait(1000));
        QCOMPARE(verified.first().first().toBool(), false);
        QCOMPARE(f.surface->frame, QRect(330, 223, 620, 237));
        QCOMPARE(f.controller->topLeft(), QPoint(330, 223));
    }

    void verifyPutsBackAPanelMappedElsewhereOnScreen()
    {
        Fixture f;
        // Wrong place, but still on the left screen: the panel counts as visible, so no warning is
        // expected.
        f.surface->forcedFrame = QRect(0, 0, 620, 160);
        QSignalSpy verified(f.controller.get(), &PanelController::verified);
        f.controller->show();
        QVERIFY(verified.wait(1000));
        // The argument tells whether the panel was found visible, not whether it was left in
        // place: it is true here although the frame is set again.
        QCOMPARE(verified.first().first().toBool(), true);
        QCOMPARE(f.surface->frame, QRect(330, 223, 620, 160));
    }

    void verifyLeavesAVisiblePanelAlone()
    {
        Fixture f;
        QSignalSpy verified(f.controller.get(), &PanelController::verified);
        f.controller->show();
        QVERIFY(verified.wait(1000));
        QCOMPARE(verified.first().first().toBool(), true);
        // A second orderFront() would mean that the check had acted on a panel that was fine.
        QCOMPARE(f.surface->orderFronts, 1);
    }

    // The window manager maps the panel some time after the show, and until its notice
    // comes the window system may report a place the window only passed through, such as
    // the corner of a window-manager frame not placed yet.
    void thePlaceIsJudgedWhereTheWindowManagerMappedThePanel_data()
    {
        QTest::addColumn<QRect>("reported");
        QTest::addColumn<QRect>("onScreen");
        QTest::addColumn<bool>("placedAgain");
        const QRect placed(330, 223, 620, 160);
        const QRect corner(0, 0, 620, 160);
        // The two rows swap the places. In the second the reported frame already equals the wanted
        // one, so a check that trusted frame() would miss the misplacement.
        QTest::newRow("reported at the corner, mapped in place") << corner << placed << false;
        QTest::newRow("reported in place, mapped at the corner") << placed << corner << true;
    }
    void thePlaceIsJudgedWhereTheWindowManagerMappedThePanel()
    {
        QFETCH(QRect, reported);
        QFETCH(QRect, onScreen);
        QFETCH(bool, placedAgain);
        Fixture f;
        int turns = 0;
        // The fourth hook runs at the check's turn, which lets the test know that the turn has
        // passed even though no verdict was given.
        f.controller->setHooks({{}, {}, {}, [&turns] { ++turns; }, {}});
        // Ordered front but not exposed: the check has to wait for the mapping instead of judging
        // what is reported so far.
        f.surface->exposedWhenVisible = false;
        QSignalSpy verified(f.controller.get(), &PanelController::verified);
        f.controller->show();
        const int framesAsked = f.surface->setFrameCalls;
        f.surface->frame = reported;
        QTRY_COMPARE(turns, 1);
        QCOMPARE(verified.size(), 0);

        f.surface->onScreen = onScreen;
        f.surface->exposedWhenVisible = true;
        f.surface->listener->surfaceMapped();
        // No event loop runs between the notice and this line, so the verdict is given within
        // surfaceMapped() itself.
        QCOMPARE(verified.size(), 1);
        QCOMPARE(verified.first().first().toBool(), true);
        QCOMPARE(f.surface->setFrameCalls - framesAsked, int(placedAgain));
        // In place without a correction, onScreen still holds the answer. After one, setFrame()
        // has cleared it and the frame counts.
        QCOMPARE(f.surface->onScreen.value_or(f.surface->frame).topLeft(), QPoint(330, 223));
    }

    void aPanelAlreadyOnScreenIsJudgedWhereItWasAskedToGo()
    {
        // Shown again while on screen, the panel moves at the window manager's next turn;
        // the display server still has it at the old place for a moment.
        Fixture f;
        f.controller->show();
        // Inside the right screen, so the second show has to move the visible panel over from the
        // left one.
        f.screens->pointer = QPoint(1400, 300);
        QSignalSpy verified(f.controller.get(), &PanelController::verified);
        f.controller->show();
        const int framesAsked = f.surface->setFrameCalls;
        // Set after the second show, because its setFrame() would clear it. It is the old place on
        // the left screen, and the check must not take it for a misplacement.
        f.surface->onScreen = QRect(330, 223, 620, 160);
        QVERIFY(verified.wait(1000));
        QCOMPARE(verified.first().first().toBool(), true);
        QCOMPARE(f.surface->setFrameCalls, framesAsked);
    }

    // Each step runs without an event-loop turn in between; the queued checks run after.
    void onlyTheLastShowIsChecked_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("orderFronts");
        QTest::addColumn<int>("checks");
        // orderFronts counts the shows themselves; checks is 1 when the last step is a show and 0
        // when it is a close. A check that had to repair something would add to orderFronts.
        QTest::newRow("closed before its check") << "show close" << false << 1 << 0;
        QTest::newRow("shown twice") << "show show" << true << 2 << 1;
        QTest::newRow("closed and shown again") << "show close show" << true << 2 << 1;
        QTest::newRow("shown twice then closed") << "show show close" << false << 2 << 0;
    }
    void onlyTheLastShowIsChecked()
    {
        QFETCH(QString, steps);
        QFETCH(bool, visible);
        QFETCH(int, orderFronts);
        QFETCH(int, checks);
        Fixture f;
        QSignalSpy verified(f.controller.get(), &PanelController::verified);
        for (const QString &step : steps.split(QLatin1Char(' ')))
            step == QLatin1String("show") ? f.controller->show() : f.controller->close();
        // A fixed wait, because the absence of a signal can't be waited for: the rows expecting 0
        // need time in which a stray check could run.
        QTest::qWait(50);
        QCOMPARE(f.surface->visible, visible);
        QCOMPARE(f.surface->orderFronts, orderFronts);
        QCOMPARE(verified.size(), checks);
    }

    void aPanelHiddenBehindTheControllersBackIsShownAgain()
    {
        // The check is for panels the desktop did not put on screen, not for closed ones.
        Fixture f;
        QSignalSpy verified(f.controller.get(), &PanelController::verified);
        f.controller->show();
        // Changed in the state and not through close(), so the controller still takes the panel as
        // open and its check stays due.
        f.surface->visible = false;
        QTest::ignoreMessage(QtWarningMsg, "panel not visible after show; re-centring");
        QVERIFY(verified.wait(1000));
        QCOMPARE(verified.first().first().toBool(), false);
        QVERIFY(f.surface->visible);
    }

    void withoutScreensThePanelStillShows()
    {
        Fixture f;
        f.screens->list.clear();
        f.controller->show();
        QVERIFY(f.surface->visible);
        // With no screen there is nothing to centre on, so the frame stays as it is and the window
        // is just ordered front.
        QCOMPARE(f.surface->setFrameCalls, 0);
        QCOMPARE(f.surface->opacity, 1.0);
    }

    void roundedMaskCutsTheCorners()
    {
        const QRegion mask = PanelGeometry::roundedMask(QSize(620, 200), 16);
        QVERIFY(!mask.contains(QPoint(0, 0)));
        // Pixels run from 0 to size - 1, so (619, 199) is the far corner of a 620 by 200 panel.
        QVERIFY(!mask.contains(QPoint(619, 199)));
        // Edges stay whole between the corners, and (16, 16), the centre of the first corner's arc
        // at radius 16, is well inside.
        QVERIFY(mask.contains(QPoint(310, 0)));
        QVERIFY(mask.contains(QPoint(0, 100)));
        QVERIFY(mask.contains(QPoint(16, 16)));
    }
};

FEXLO_TEST(PanelControllerTest)
#include "PanelControllerTest.moc"
