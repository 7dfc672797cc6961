/*
 * Runs a real correction panel offscreen through one scripted check, then opens the list of
 * further changes, closes the panel and opens it again. A fixture builds session, panel and window
 * in its constructor, so a test starts with the answer already on screen. The test drives the
 * window with mouse and key events and reads back item properties, visible texts and the surface's
 * content height. The state before the click is the reference for the state after the reopening.
 */
#include "app/panel/CorrectionPanel.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/shell/ObservationLog.h"
#include "core/text/NativeLanguage.h"
#include "tests/app/panel/PanelRendering.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/support/TestRegistry.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

namespace {

const QString furtherFix = QStringLiteral("whit → with");

// A finished check with two further changes in the whole panel (offscreen), shown and
// focused.
struct ShownResult
{
    // Members are destroyed in reverse order, so the panel goes first, while the engine, clipboard
    // and session it was built with still exist.
    SessionFixture f;
    FakeClipboard clipboard;
    QQmlEngine engine;
    std::unique_ptr<CorrectionPanel> panel;
    QQuickWindow *window = nullptr;

    ShownResult()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        f.goLive();
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        panel = std::make_unique<CorrectionPanel>(engine, *f.session, *f.prefs, f.clock, std::move(services),
                                                  std::make_shared<QtPanelScreens>());
        CorrectionResult answer = makeAnswer(QStringLiteral("Yesterday I went to the market with my sisters."));
        answer.otherFixes = {{QStringLiteral("whit"), QStringLiteral("with"), QStringLiteral("spelling")},
                             {QStringLiteral("sister"), QStringLiteral("sisters"), QStringLiteral("number")}};
        TestAPI::Script script;
        script.events = {StreamEvent::result(answer), StreamEvent::done(10, 5, QStringLiteral("run-1"))};
        f.liveAPI->scripts.push_back(script);
        f.session->reset(SourceContext{QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"), 9, true});
        panel->inputModel().editText(QStringLiteral("yesterday i goed to the market whit my sister"));
        panel->inputModel().submitText();
        // QVERIFY in a constructor just returns from it: if the run doesn't end, window stays
        // null, and the test has to check it before use.
        QVERIFY(f.waitForEnd());
        SessionFixture::settle();
        window = PanelRendering::showActive(panel->controller());
    }

    ~ShownResult()
    {
        // Runs before any member is destroyed, so the cancelled session settles while the panel is
        // still there.
        f.session->cancel();
        SessionFixture::settle();
    }

    QQuickItem *moreList() const
    {
        return PanelRendering::itemNamed(window->contentItem(), QStringLiteral("result.more"));
    }
    bool showsFurtherFix() const { return ObservationLog::visibleTexts(*window).contains(furtherFix); }
};

} // namespace

// "More · N changes" stays open only while its result is on screen.
class MoreListRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { NativeLanguage::setCurrent(NativeLanguage::tr); }
    // Set again before each test function, because Qt Test drops the pattern when a test function
    // ends.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Fexlo/|Binding loop"))); }

    // Opened, then Escape, then the same selection checked again within the reopening
    // time: the panel comes back on the same answer, with the list collapsed and the
    // panel as tall as before the list was opened.
    void theListStartsCollapsedWhenTheClosedPanelOpensOnTheSameAnswer()
    {
        ShownResult r;
        QVERIFY(r.window);
        QQuickItem *more = r.moreList();
        QVERIFY(more && more->isVisible());
        const double collapsedHeight = r.panel->controller().surface()->contentHeight();
        QVERIFY(!r.showsFurtherFix());
        // The point is given in the item's own coordinates, near its top left, and mapped to the
        // scene because mouseClick expects window positions.
        QTest::mouseClick(r.window, Qt::LeftButton, {}, more->mapToScene(QPointF(12, 6)).toPoint());
        QVERIFY(more->property("open").toBool());
        QVERIFY(r.showsFurtherFix());

        QTest::keyClick(r.window, Qt::Key_Escape);
        QVERIFY(!r.panel->controller().isVisible());
        r.panel->controller().show();
        QVERIFY(QTest::qWaitForWindowExposed(r.window));
        (void)r.window->grabWindow();
        QCOMPARE(r.panel->panelModel().phaseName(), QStringLiteral("done"));
        // Still one call after the reopening: the answer on screen is the first one, not the
        // result of a second request.
        QCOMPARE(r.f.liveAPI->calls.size(), 1);

        // Looked up afresh, since the item found before the close need not be the one shown now.
        more = r.moreList();
        QVERIFY(more && more->isVisible());
        QVERIFY(!more->property("open").toBool());
        QVERIFY(!r.showsFurtherFix());
        QCOMPARE(r.panel->controller().surface()->contentHeight(), collapsedHeight);
    }
};

FEXLO_TEST(MoreListRenderTest)
#include "MoreListRenderTest.moc"
