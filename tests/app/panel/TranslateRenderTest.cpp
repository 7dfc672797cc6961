#include "app/panel/CorrectionPanel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/panel/TranslatePanelModel.h"
#include "app/panel/TranslateResultModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/session/TranslateSession.h"
#include "app/shell/ObservationLog.h"
#include "app/ui/Theme.h"
#include "core/text/NativeLanguage.h"
#include "tests/app/panel/FadeFrames.h"
#include "tests/app/panel/PanelRendering.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/support/SteppedAnimations.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QRegularExpression>

namespace {

const QString sentence = QStringLiteral("Haftaya kısaca görüşelim, bu işte <b>ilerleme</b> sağlayabilir miyiz?");

TranslateResult meetingAnswer()
{
    TranslateResult result(QStringLiteral("Let's meet briefly next week — can we make progress on this?"),
                           QStringLiteral("They want a short meeting to move the work forward."),
                           QStringLiteral("casual"), QStringLiteral("Friendly and direct, between colleagues."),
                           {{QStringLiteral("ilerleme sağlamak"), QStringLiteral("to make progress")},
                            {QStringLiteral("kısaca görüşmek"), QStringLiteral("to meet briefly, <i>a quick chat</i>")}},
                           TranslateResult::Direction::toEnglish,
                           TranslateResult::Chunk(QStringLiteral("make progress on"),
                                                  QStringLiteral("bir işte ilerlemek")),
                           QStringLiteral("Try writing the English reply yourself first."));
    return result;
}

// The whole panel in translate mode over a session whose requests the test answers.
struct TranslateRender
{
    SessionFixture f{0};
    FakeClipboard clipboard;
    QQmlEngine engine;
    std::unique_ptr<TranslateSession> session = std::make_unique<TranslateSession>(*f.router, *f.prefs);
    std::unique_ptr<CorrectionPanel> panel;
    TranslatePanelModel *translate = nullptr;
    int toFix = 0;

    explicit TranslateRender(const QString &phase)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        services.replace = [](QString, std::optional<SourceContext>) -> QCoro::Task<ReplaceOutcome> {
            return pasted();
        };
        panel = std::make_unique<CorrectionPanel>(engine, *f.session, *f.prefs, f.clock, std::move(services),
                                                  std::make_shared<QtPanelScreens>());
        TranslatePanelModel::Services translateServices;
        translateServices.clipboard = &clipboard;
        translateServices.clock = &f.clock;
        translateServices.closePanel = [this] { panel->controller().close(); };
        translateServices.toFix = [this] { ++toFix; };
        translate = new TranslatePanelModel(*session, *f.prefs, std::move(translateServices), panel.get());
        translate->setActive(true);
        panel->setTranslate(translate);
        if (phase == QLatin1String("idle"))
            return;
        translate->editText(sentence);
        translate->press(QStringLiteral("translate"));
        if (phase == QLatin1String("done"))
            f.offlineAPI->translateCalls.last().answer.resolve(meetingAnswer());
        else if (phase == QLatin1String("failed"))
            f.offlineAPI->translateCalls.last().answer.reject(
                std::make_exception_ptr(APIError::http(429, QStringLiteral("daily_cap"), QString())));
        if (phase != QLatin1String("loading"))
            QVERIFY(AsyncTest::waitUntil([this, phase] { return translate->phase() == phase; }));
    }

    static QCoro::Task<ReplaceOutcome> pasted() { co_return ReplaceOutcome::pasted; }

    static void typeInto(QQuickWindow *window, const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

    ~TranslateRender()
    {
        panel.reset();
        session.reset();
        SessionFixture::settle();
    }

    QQuickWindow *showActive() { return PanelRendering::showActive(panel->controller()); }
    QImage render(const QString &name) { return PanelRendering::render(panel->controller(), name); }
};

} // namespace

// Renders the translate layout offscreen in each phase (PNGs into $FEXLO_RENDER_DIR when
// set), and drives it with real key presses.
class TranslateRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { NativeLanguage::setCurrent(NativeLanguage::tr); }
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Fexlo/|Binding loop"))); }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void phases_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("appearance");
        QTest::newRow("idle") << "idle" << "light";
        QTest::newRow("loading") << "loading" << "light";
        QTest::newRow("done") << "done" << "light";
        QTest::newRow("done, dark") << "done" << "dark";
        QTest::newRow("failed") << "failed" << "light";
    }
    void phases()
    {
        QFETCH(QString, phase);
        QFETCH(QString, appearance);
        Theme::instance()->setAppearanceName(appearance);
        TranslateRender r(phase);
        QCOMPARE(r.translate->phase(), phase);
        const QImage image = r.render(QStringLiteral("translate-%1-%2").arg(phase, appearance));
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), 620);
        if (phase == QLatin1String("idle"))
            QVERIFY2(image.height() < 300, qPrintable(QString::number(image.height())));
        else
            QCOMPARE(image.height(), TranslatePanelModel::loadingHeight);
    }

    // The field, the translation and "Try again" carry the identifiers that drive the
    // panel from outside, each in the phase that shows it.
    void identifiers_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("name");
        QTest::newRow("the field") << "idle" << "translate.field";
        QTest::newRow("the translation") << "done" << "translate.text";
        QTest::newRow("Try again") << "failed" << "translate.retry";
    }
    void identifiers()
    {
        QFETCH(QString, phase);
        QFETCH(QString, name);
        TranslateRender r(phase);
        QVERIFY(!r.render(QStringLiteral("translate-") + phase).isNull());
        QQuickItem *item = PanelRendering::itemNamed(r.panel->controller().surface()->quickWindow()->contentItem(), name);
        QVERIFY2(item && item->isVisible(), qPrintable(name));
    }

    // Real key presses in the window: one Return sends one request, Return copies the
    // answer, Ctrl+Return copies and closes, Tab asks for fix mode and types nothing.
    void keysInTheWindow()
    {
        TranslateRender r(QStringLiteral("idle"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        for (const char letter : {'M', 'e', 'r', 'h', 'a', 'b', 'a'})
            QTest::keyClick(window, letter);
        QCOMPARE(r.session->input(), QStringLiteral("Merhaba"));
        QTest::keyClick(window, Qt::Key_Return);
        SessionFixture::settle();
        QCOMPARE(r.f.offlineAPI->translateCalls.size(), 1);
        QCOMPARE(r.session->generation(), quint64(1));
        QCOMPARE(r.session->input(), QStringLiteral("Merhaba")); // no line break typed
        r.f.offlineAPI->translateCalls[0].answer.resolve(meetingAnswer());
        QVERIFY(AsyncTest::waitUntil([&] { return r.translate->phase() == QLatin1String("done"); }));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(r.clipboard.text(), std::optional<QString>(meetingAnswer().translation));
        QVERIFY(r.panel->controller().isVisible());
        QTest::keyClick(window, Qt::Key_Tab);
        QCOMPARE(r.toFix, 1);
        QCOMPARE(r.session->input(), QStringLiteral("Merhaba"));
        QTest::keyClick(window, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!r.panel->controller().isVisible());
        r.f.clock.advance(TranslatePanelModel::copiedFor);
        SessionFixture::settle();
    }

    // The answer eases in over 180 ms, ease-out, over the loading look it ends, which
    // fades out in place: every frame shows the loader or the answer (never the bar
    // alone), the answer more than halfway in at half the time, the panel as tall as
    // before. Closed with Escape halfway, the fade still ends, and the next opening shows
    // the answer at once.
    void theAnswerEasesIn_data()
    {
        QTest::addColumn<bool>("closeHalfway");
        QTest::newRow("to its end") << false;
        QTest::newRow("closed with Escape halfway") << true;
    }
    void theAnswerEasesIn()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, closeHalfway);
        SteppedAnimations animations;
        TranslateRender r(QStringLiteral("loading"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QQuickItem *loading = PanelRendering::itemNamed(window->contentItem(), QStringLiteral("translate.loading"));
        QQuickItem *answer = PanelRendering::itemNamed(window->contentItem(), QStringLiteral("translate.answer"));
        QVERIFY(loading && answer);
        const double loadingHeight = r.panel->controller().surface()->contentHeight();
        r.f.offlineAPI->translateCalls.last().answer.resolve(meetingAnswer());
        // The view follows the model's phase a turn later and starts the fade there, and Qt
        // takes a started animation in at the turn after that.
        QVERIFY(AsyncTest::waitUntil([&] { return r.translate->phase() == QLatin1String("done") && answer->isVisible(); }));
        QCoreApplication::processEvents();

        const std::optional<QList<FadeFrames::Frame>> drawn = FadeFrames::stepThrough(
            animations, r.panel->controller(), loading, answer, QStringLiteral("translate-answer"), closeHalfway);
        QVERIFY(drawn);
        const QList<FadeFrames::Frame> &frames = *drawn;
        const QString seen = FadeFrames::describe(frames, QStringLiteral("loading"), QStringLiteral("answer"));
        const QString translation = meetingAnswer().translation;
        for (const FadeFrames::Frame &frame : std::as_const(frames)) {
            // The loader and the answer together are never drawn lighter than one alone.
            QVERIFY2(frame.leaving + frame.coming > 0.999, qPrintable(seen));
            if (frame.leaving > 0)
                QVERIFY2(frame.texts.contains(TranslateResultModel::loaderLabel()), qPrintable(seen));
            if (frame.coming > 0)
                QVERIFY2(frame.texts.contains(translation), qPrintable(seen));
            QVERIFY2(frame.texts.contains(QStringLiteral("Copy")), qPrintable(seen));
        }
        QCOMPARE(frames.first().leaving, 1.0);
        QCOMPARE(frames.first().coming, 0.0);
        for (qsizetype i = 1; i < frames.size(); ++i) {
            const FadeFrames::Frame &frame = frames.at(i);
            if (frame.at < 180)
                QVERIFY2(frame.coming > frames.at(i - 1).coming && frame.coming < 1, qPrintable(seen));
            else
                QVERIFY2(frame.leaving == 0 && frame.coming == 1, qPrintable(seen));
            // Ease-out: more than halfway in at half the time.
            if (frame.at == 90)
                QVERIFY2(frame.coming > 0.6, qPrintable(seen));
        }
        // The fade moved nothing of the panel's measure, and ends with the loader gone.
        QCOMPARE(r.panel->controller().surface()->contentHeight(), loadingHeight);
        QVERIFY(!loading->isVisible());
        QCOMPARE(answer->opacity(), 1.0);
        if (closeHalfway) {
            QVERIFY(r.showActive());
            QQuickItem *shown = PanelRendering::itemNamed(window->contentItem(), QStringLiteral("translate.answer"));
            QVERIFY(shown);
            QCOMPARE(FadeFrames::shownPart(shown), 1.0);
            QCOMPARE(r.panel->controller().surface()->contentHeight(), loadingHeight);
        }
    }

    // The field opens with the text it kept: what the user types goes after it, never in
    // front of it, whether the text was there before the first opening or typed in an
    // earlier one.
    void typingAfterKeptTextGoesAtItsEnd_data()
    {
        QTest::addColumn<bool>("typedInAnEarlierOpening");
        QTest::newRow("kept before the opening") << false;
        QTest::newRow("typed in an earlier opening") << true;
    }
    void typingAfterKeptTextGoesAtItsEnd()
    {
        QFETCH(bool, typedInAnEarlierOpening);
        TranslateRender r(QStringLiteral("idle"));
        if (typedInAnEarlierOpening) {
            QQuickWindow *first = r.showActive();
            QVERIFY(first);
            TranslateRender::typeInto(first, QStringLiteral("merhaba dunya 0"));
            r.panel->controller().close();
            SessionFixture::settle();
        } else {
            r.translate->editText(QStringLiteral("merhaba dunya 0"));
        }
        QCOMPARE(r.session->input(), QStringLiteral("merhaba dunya 0"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        TranslateRender::typeInto(window, QStringLiteral(" 1"));
        QCOMPARE(r.session->input(), QStringLiteral("merhaba dunya 0 1"));
    }
};

FEXLO_TEST(TranslateRenderTest)
#include "TranslateRenderTest.moc"
