#include "app/panel/BottomBarModel.h"
#include "app/panel/CorrectionPanel.h"
#include "app/panel/PanelGeometry.h"
#include "app/panel/PanelInputModel.h"
#include "app/panel/PanelViewModel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/panel/RecentListModel.h"
#include "app/panel/ResultViewModel.h"
#include "app/panel/TextPieces.h"
#include "app/panel/TextPiecesModel.h"
#include "app/panel/TranslatePanelModel.h"
#include "app/platform/fake/FakeClipboard.h"
#include "app/qa/TextReadability.h"
#include "app/session/TranslateSession.h"
#include "app/shell/ObservationLog.h"
#include "app/store/CheckEvent.h"
#include "app/store/ModelContainer.h"
#include "app/ui/LoaderClock.h"
#include "app/ui/Theme.h"
#include "core/text/NativeLanguage.h"
#include "tests/app/panel/FadeFrames.h"
#include "tests/app/panel/PanelRendering.h"
#include "tests/app/session/SessionFixture.h"
#include "tests/support/SteppedAnimations.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>

namespace {

CorrectionResult marketAnswer()
{
    CorrectionResult result(CorrectionResult::Status::ok, InputMode::check,
                            QStringLiteral("Yesterday I went to the market with my sister."),
                            Mistake(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("verb-tense"),
                                    QStringLiteral("“go” fiilinin geçmiş hali düzensizdir: went."),
                                    QStringLiteral("The past of “go” is irregular: went.")),
                            std::nullopt, {}, std::nullopt);
    result.meaningTR = QStringLiteral("Dün kız kardeşimle pazara gittim.");
    result.otherFixes = {{QStringLiteral("whit"), QStringLiteral("with"), QStringLiteral("spelling")}};
    return result;
}

const QString typed = QStringLiteral("yesterday i goed to the market whit my sister <b>");

// A session in a given phase with the whole panel over it, rendered offscreen.
struct RenderFixture
{
    SessionFixture f;
    FakeClipboard clipboard;
    QQmlEngine engine;
    std::unique_ptr<ModelContainer> store = makeModelContainer(true);
    QList<FeedbackRequest> reports;
    // Tab's turns to translate mode, and what else the owner does on one.
    int toTranslate = 0;
    std::function<void()> onTranslate;
    // Translate mode's session, when a test gives the panel its translate layout.
    std::unique_ptr<TranslateSession> translateSession;
    std::unique_ptr<CorrectionPanel> panel;

    explicit RenderFixture(const QString &phase)
        : f(phase == QLatin1String("input") || phase == QLatin1String("recent") ? 0 : 1)
    {
        // Three earlier checks, from two applications and typed.
        if (phase == QLatin1String("recent")) {
            const QStringList fixes{QStringLiteral("Could you send me the report by Friday?"),
                                    QStringLiteral("I have been living here for three years."),
                                    QStringLiteral("Thanks, I will check it tomorrow.")};
            const QList<std::optional<QString>> apps{QStringLiteral("Mail"), std::nullopt, QStringLiteral("Chat")};
            for (int i = 0; i < fixes.size(); ++i) {
                auto event = std::make_shared<CheckEvent>(f.clock.now().addSecs(-600 * (3 - i)), InputMode::check,
                                                          apps.at(i));
                event->corrected = fixes.at(i);
                store->mainContext().insert(event);
            }
            store->mainContext().save();
        }
        engine.addImportPath(QStringLiteral("qrc:/"));
        if (phase != QLatin1String("input"))
            f.goLive();
        PanelSessionAdapter::Services services;
        services.clipboard = &clipboard;
        services.clock = &f.clock;
        services.store = store.get();
        services.sendFeedback = [this](QString runID, FeedbackVerdict verdict,
                                       std::optional<QString> note) -> QCoro::Task<FeedbackOutcome> {
            reports.append(FeedbackRequest(std::move(runID), verdict, std::move(note)));
            co_return FeedbackOutcome::queued();
        };
        services.replace = [](QString, std::optional<SourceContext>) -> QCoro::Task<ReplaceOutcome> {
            return pasted();
        };
        services.toTranslate = [this] {
            ++toTranslate;
            if (onTranslate)
                onTranslate();
        };
        panel = std::make_unique<CorrectionPanel>(engine, *f.session, *f.prefs, f.clock, std::move(services),
                                                  std::make_shared<QtPanelScreens>());
        CorrectionSession &s = *f.session;
        const SourceContext editor{QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"), 9, true};
        if (phase == QLatin1String("input") || phase == QLatin1String("recent")) {
            s.reset(std::nullopt);
        } else if (phase == QLatin1String("from-app")) {
            s.reset(editor);
            s.setPhase(CorrectionPhase::input());
        } else if (phase == QLatin1String("reading")) {
            s.reset(editor);
        } else if (phase == QLatin1String("streaming")) {
            s.reset(editor);
            panel->inputModel().editText(typed);
            panel->inputModel().submitText();
            f.liveAPI->calls.last().producer.yield(StreamEvent::delta(QStringLiteral("Yesterday I went to the market")));
            SessionFixture::settle();
        } else if (phase.startsWith(QLatin1String("long-"))) {
            // Rows longer than the panel is wide: a lesson title, the intent of a second
            // fix and the service's closing nudge.
            CorrectionResult answer = marketAnswer();
            const QString many = QStringLiteral("went to the market together with my younger sister and our neighbours");
            if (phase == QLatin1String("long-lesson")) {
                answer.mistake = Mistake(QStringLiteral("goed to the market whit my sister and our neighbours"), many,
                                         QStringLiteral("verb-tense"), QStringLiteral("geçmiş zaman"),
                                         QStringLiteral("The past of go is went."));
            } else if (phase == QLatin1String("long-category")) {
                // A short title beside a category too long for the row.
                answer.mistake = Mistake(QStringLiteral("we go"), QStringLiteral("we went"),
                                         QStringLiteral("past-tense-of-irregular-verbs-after-a-time-word-like-"
                                                        "yesterday-or-last-week-in-a-plain-statement"),
                                         QStringLiteral("geçmiş zaman"), QStringLiteral("The past of go is went."));
            } else {
                answer.mistake.reset();
                answer.status = CorrectionResult::Status::nudge;
                answer.nudge = QStringLiteral("Next time, try writing the first half of the sentence in English and "
                                              "let the helper fix the rest of it for you.");
            }
            TestAPI::Script script;
            script.events = {StreamEvent::result(answer), StreamEvent::done(10, 5, QStringLiteral("run-7"))};
            f.liveAPI->scripts.push_back(script);
            s.reset(editor);
            panel->inputModel().editText(typed);
            s.startFix(QStringLiteral("I wanted to say that I went to the market yesterday with my sister and "
                                      "our neighbours, not alone"));
            QVERIFY(f.waitForEnd());
        } else if (phase == QLatin1String("many-words")) {
            // 1,500 words in paragraphs of 120, one word in ten corrected.
            QStringList typedWords;
            QString corrected;
            for (int k = 0; k < 1500; ++k) {
                const QString word = QStringLiteral("word%1").arg(k % 89);
                typedWords.append(k % 10 == 3 ? word + QStringLiteral("x") : word);
                corrected += word + (k % 120 == 119 ? QStringLiteral(".\n") : QStringLiteral(" "));
            }
            CorrectionResult answer = marketAnswer();
            answer.corrected = corrected.trimmed();
            TestAPI::Script script;
            script.events = {StreamEvent::result(answer), StreamEvent::done(10, 5, QStringLiteral("run-7"))};
            f.liveAPI->scripts.push_back(script);
            s.reset(editor);
            panel->inputModel().editText(typedWords.join(u' '));
            panel->inputModel().submitText();
            QVERIFY(f.waitForEnd());
        } else if (phase == QLatin1String("done") || phase.startsWith(QLatin1String("alternative"))) {
            CorrectionResult answer = marketAnswer();
            if (phase == QLatin1String("alternative")) {
                answer.didYouMean = {{QStringLiteral("Past"), QStringLiteral("Yesterday we went to the market."),
                                      std::nullopt}};
            } else if (phase == QLatin1String("alternatives")) {
                answer.didYouMean = {{QStringLiteral("Past"), QStringLiteral("Yesterday I went to the <b>market</b>."),
                                      QStringLiteral("Dün pazara gittim.")},
                                     {QString(), QStringLiteral("Yesterday we went to the market.")}};
            }
            TestAPI::Script script;
            script.events = {StreamEvent::result(answer), StreamEvent::done(10, 5, QStringLiteral("run-7"))};
            f.liveAPI->scripts.push_back(script);
            s.reset(editor);
            panel->inputModel().editText(typed);
            panel->inputModel().submitText();
            QVERIFY(f.waitForEnd());
        } else {
            TestAPI::Script script;
            script.error = std::make_exception_ptr(APIError::unreachable(QStringLiteral("refused")));
            f.liveAPI->scripts.push_back(script);
            panel->inputModel().editText(typed);
            panel->inputModel().submitText();
            QVERIFY(f.waitForEnd());
        }
        // The views show the session as the event loop's next turn renews them.
        SessionFixture::settle();
    }

    static QCoro::Task<ReplaceOutcome> pasted() { co_return ReplaceOutcome::pasted; }

    ~RenderFixture()
    {
        // A held stream ends before the session goes.
        f.session->cancel();
        SessionFixture::settle();
    }

    QQuickWindow *showActive() { return PanelRendering::showActive(panel->controller()); }
    // Ends the streaming check with the market answer; true once the session has ended.
    bool endWithMarketAnswer(const QString &runID)
    {
        auto producer = f.liveAPI->calls.last().producer;
        producer.yield(StreamEvent::result(marketAnswer()));
        producer.yield(StreamEvent::done(10, 5, runID));
        producer.finish();
        return f.waitForEnd();
    }
    QImage render(const QString &name) { return PanelRendering::render(panel->controller(), name); }
};

} // namespace

// Renders the panel offscreen (software Qt Quick) in each phase, and writes PNGs into
// $FEXLO_RENDER_DIR when set, so that a person can look at them.
using PanelRendering::itemNamed;

class PanelRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { NativeLanguage::setCurrent(NativeLanguage::tr); }
    // The panel's QML must run without a warning (binding loops, missing properties).
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Fexlo/|Binding loop"))); }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void phases_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<bool>("tall");
        QTest::newRow("input") << "input" << "light" << false;
        QTest::newRow("reading") << "reading" << "light" << true;
        QTest::newRow("streaming") << "streaming" << "light" << true;
        QTest::newRow("done") << "done" << "light" << true;
        QTest::newRow("done, dark") << "done" << "dark" << true;
        QTest::newRow("failed") << "failed" << "light" << false;
    }
    void phases()
    {
        QFETCH(QString, phase);
        QFETCH(QString, appearance);
        QFETCH(bool, tall);
        Theme::instance()->setAppearanceName(appearance);
        RenderFixture r(phase);
        QCOMPARE(r.panel->panelModel().phaseName(), phase);
        const QImage image = r.render(QStringLiteral("panel-%1-%2").arg(phase, appearance));
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), 620);
        if (tall)
            QCOMPARE(image.height(), 560);
        else
            QVERIFY2(image.height() < 300, qPrintable(QString::number(image.height())));
        // The background is the theme's opaque window colour.
        QCOMPARE(image.pixelColor(image.width() - 30, image.height() / 2).rgb(),
                 Theme::instance()->windowBackground().rgb());
    }

    // The recent list, a panel opened over an application, a fix that replaces when it
    // is ready, and the result's drill line: the shots a person looks at.
    void moreStates_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("name");
        QTest::newRow("recent list") << "recent" << "panel-recent-light";
        QTest::newRow("from an app") << "from-app" << "panel-status-from-app-light";
        QTest::newRow("replacing when ready") << "streaming" << "panel-status-replacing-light";
    }
    void moreStates()
    {
        QFETCH(QString, phase);
        QFETCH(QString, name);
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        RenderFixture r(phase);
        if (phase == QLatin1String("recent")) {
            QVERIFY(r.panel->recentModel().shown());
            QCOMPARE(r.panel->recentModel().items().size(), 3);
            QVERIFY(r.panel->adapter().handleKey(Qt::Key_Down, Qt::NoModifier));
        }
        if (name.contains(QLatin1String("replacing")))
            r.f.session->setReplaceWhenDone(true);
        const QImage image = r.render(name);
        QVERIFY(!image.isNull());
        QCOMPARE(image.width(), 620);
    }

    // The single "Did you mean" question draws its sentence in the theme's primary ink,
    // with no complaint from the styled text about the colour it was given.
    void didYouMeanSentenceInThePrimaryInk_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void didYouMeanSentenceInThePrimaryInk()
    {
        QFETCH(QString, appearance);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("[Cc]olor")));
        Theme::instance()->setAppearanceName(appearance);
        RenderFixture r(QStringLiteral("alternative"));
        const QImage image = r.render(QStringLiteral("panel-did-you-mean-") + appearance);
        QVERIFY(!image.isNull());
        QQuickItem *text = itemNamed(r.panel->controller().surface()->quickWindow()->contentItem(),
                                     QStringLiteral("result.didYouMean"));
        QVERIFY(text && text->isVisible());
        QVERIFY(text->property("text").toString().contains(QStringLiteral("we went to the market")));
        // The strongest ink in the row: the bold sentence, as the primary colour lies on
        // the window (the question's words around it are drawn in the fainter secondary).
        const QRect area = text->mapRectToScene(QRectF(0, 0, text->width(), text->height())).toAlignedRect()
                               .intersected(image.rect());
        const QColor background = Theme::instance()->windowBackground();
        const auto blended = [&](const QColor &ink) {
            const double a = ink.alphaF();
            return QColor::fromRgbF(float(ink.redF() * a + background.redF() * (1 - a)),
                                    float(ink.greenF() * a + background.greenF() * (1 - a)),
                                    float(ink.blueF() * a + background.blueF() * (1 - a)));
        };
        const int backgroundLightness = background.lightness();
        int strongest = backgroundLightness;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const int lightness = image.pixelColor(x, y).lightness();
                if (std::abs(lightness - backgroundLightness) > std::abs(strongest - backgroundLightness))
                    strongest = lightness;
            }
        }
        const int primary = blended(Theme::instance()->primary()).lightness();
        const int secondary = blended(Theme::instance()->secondary()).lightness();
        QVERIFY2(std::abs(strongest - primary) < std::abs(strongest - secondary),
                 qPrintable(QStringLiteral("%1 (primary %2, secondary %3)").arg(strongest).arg(primary).arg(secondary)));
    }

    // Rows longer than the panel wraps inside it, and the lesson's title gives way to the
    // explanation-language pill, which stays whole inside its box.
    void longRowsStayInsideThePanel_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QStringList>("wrapped");
        QTest::newRow("long lesson title") << "long-lesson" << QStringList{"result.intent"};
        QTest::newRow("long closing nudge") << "long-nudge" << QStringList{"result.intent", "result.closing"};
    }
    void longRowsStayInsideThePanel()
    {
        QFETCH(QString, phase);
        QFETCH(QStringList, wrapped);
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        RenderFixture r(phase);
        const QImage image = r.render(QStringLiteral("panel-") + phase + QStringLiteral("-light"));
        QVERIFY(!image.isNull());
        QQuickItem *root = r.panel->controller().surface()->quickWindow()->contentItem();
        const auto sceneRect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        const QRectF panel = sceneRect(root);
        for (const QString &name : wrapped) {
            QQuickItem *text = itemNamed(root, name);
            QVERIFY2(text && text->isVisible(), qPrintable(name));
            QVERIFY2(text->property("lineCount").toInt() > 1, qPrintable(name));
            QVERIFY2(panel.contains(sceneRect(text)), qPrintable(name));
        }
        if (phase == QLatin1String("long-lesson")) {
            QQuickItem *box = itemNamed(root, QStringLiteral("result.lesson"));
            QQuickItem *pill = itemNamed(root, QStringLiteral("result.lessonPill"));
            QQuickItem *title = itemNamed(root, QStringLiteral("result.lessonTitle"));
            QVERIFY(box && pill && title);
            QVERIFY(pill->isVisible());
            QVERIFY(pill->width() >= std::floor(pill->implicitWidth()));
            QVERIFY(sceneRect(box).contains(sceneRect(pill)));
            QVERIFY(panel.contains(sceneRect(box)));
            QVERIFY(title->property("truncated").toBool());
            QVERIFY(sceneRect(title).right() <= sceneRect(pill).left());
        }
    }

    // The lesson's title takes the room it needs and the category the rest: a title that
    // fits is never cut, however long the category.
    void aLessonTitleThatFitsIsWhole_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("categoryCut");
        QTest::newRow("short category") << "done" << false;
        QTest::newRow("category longer than the row") << "long-category" << true;
    }
    void aLessonTitleThatFitsIsWhole()
    {
        QFETCH(QString, phase);
        QFETCH(bool, categoryCut);
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        RenderFixture r(phase);
        QVERIFY(!r.render(QStringLiteral("panel-lesson-") + phase + QStringLiteral("-light")).isNull());
        QQuickItem *root = r.panel->controller().surface()->quickWindow()->contentItem();
        const auto sceneRect = [](QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QQuickItem *box = itemNamed(root, QStringLiteral("result.lesson"));
        QQuickItem *title = itemNamed(root, QStringLiteral("result.lessonTitle"));
        QQuickItem *category = itemNamed(root, QStringLiteral("result.lessonCategory"));
        QQuickItem *pill = itemNamed(root, QStringLiteral("result.lessonPill"));
        QVERIFY(box && title && category && pill);
        QVERIFY(!title->property("truncated").toBool());
        QVERIFY(title->width() >= title->implicitWidth());
        QCOMPARE(category->property("truncated").toBool(), categoryCut);
        QVERIFY(sceneRect(title).right() <= sceneRect(category).left());
        QVERIFY(sceneRect(category).right() <= sceneRect(pill).left());
        QVERIFY(sceneRect(box).contains(sceneRect(pill)));
    }

    // The overlays and views over a result, reached with the keys in the real window:
    // the shots a person looks at.
    void resultOverlays_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("name");
        QTest::newRow("actions list") << "done" << "panel-actions-light";
        QTest::newRow("feedback card") << "done" << "panel-feedback-light";
        QTest::newRow("feedback card, wrong meaning") << "done" << "panel-feedback-wrong-meaning-light";
        QTest::newRow("retry before grading") << "done" << "panel-retry-before-light";
        QTest::newRow("retry after grading") << "done" << "panel-retry-after-light";
        QTest::newRow("explain more") << "done" << "panel-explain-more-light";
        QTest::newRow("alternatives") << "alternatives" << "panel-alternatives-light";
    }
    void resultOverlays()
    {
        QFETCH(QString, phase);
        QFETCH(QString, name);
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        RenderFixture r(phase);
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        CorrectionSession &s = *r.f.session;
        const auto type = [window](const QString &text) {
            for (const QChar c : text)
                QTest::keyClick(window, c.toLatin1());
        };
        if (name.contains(QLatin1String("actions"))) {
            QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
            QVERIFY(r.panel->panelModel().actionsVisible());
            QTest::keyClick(window, Qt::Key_Down);
        } else if (name.contains(QLatin1String("feedback"))) {
            QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
            type(QStringLiteral("wrong"));
            QTest::keyClick(window, Qt::Key_Return);
            QVERIFY(!r.panel->panelModel().actionsVisible());
            QVERIFY(r.panel->panelModel().feedbackVisible());
            const bool wrongMeaning = name.contains(QLatin1String("wrong-meaning"));
            QTest::keyClick(window, wrongMeaning ? Qt::Key_3 : Qt::Key_2, Qt::ControlModifier);
            type(QStringLiteral("<b>x</b>"));
        } else if (name.contains(QLatin1String("retry"))) {
            QTest::keyClick(window, Qt::Key_R, Qt::ControlModifier);
            QVERIFY(s.retrying());
            if (name.contains(QLatin1String("after"))) {
                type(QStringLiteral("Yesterday I goed to the market with my sister."));
                QTest::keyClick(window, Qt::Key_Return);
                QVERIFY(s.retryScore());
            }
        } else if (name.contains(QLatin1String("explain"))) {
            QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
            QVERIFY(s.explainMore());
        } else {
            QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
            QCOMPARE(s.chosenAlternative(), std::optional<qint64>(1));
        }
        SessionFixture::settle();
        QTest::qWait(250); // the overlays ease in
        const QImage image = r.render(name);
        QVERIFY(!image.isNull());
        if (name.contains(QLatin1String("actions")) || name.contains(QLatin1String("feedback"))) {
            // The list and the card stand apart from the panel behind them: a surface of
            // their own colour, and a shadow under them.
            const QQuickItem *surface = itemNamed(window->contentItem(), name.contains(QLatin1String("actions"))
                                                                           ? QStringLiteral("actions.menu")
                                                                           : QStringLiteral("feedback.card"));
            QVERIFY(surface);
            const QRect box = surface->mapRectToScene(QRectF(0, 0, surface->width(), surface->height())).toRect();
            const QColor panel = TextReadability::dominantColor(image, image.rect());
            QVERIFY(TextReadability::dominantColor(image, box) != panel);
            const QColor under = image.pixelColor(box.center().x(), box.bottom() + 3);
            QVERIFY2(under.lightness() < panel.lightness(), qPrintable(under.name() + QStringLiteral(" under, ") + panel.name()));
        }
        if (name.contains(QLatin1String("feedback"))) {
            // The card, and the buttons in it whatever their titles and the hint, stay
            // inside the panel.
            const auto sceneRect = [](const QQuickItem *item) {
                return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            };
            const QQuickItem *card = itemNamed(window->contentItem(), QStringLiteral("feedback.card"));
            const QQuickItem *send = itemNamed(window->contentItem(), QStringLiteral("feedback.send"));
            QVERIFY(card && send);
            QVERIFY(sceneRect(card).right() <= window->width());
            QVERIFY(sceneRect(card).contains(sceneRect(send)));
        }
        if (name == QLatin1String("panel-feedback-light")) {
            // Return sends once, through the outbox, and the card closes.
            QTest::keyClick(window, Qt::Key_Return);
            QTest::keyClick(window, Qt::Key_Return);
            QCOMPARE(r.reports.size(), 1);
            QCOMPARE(r.reports[0], FeedbackRequest(QStringLiteral("run-7"), FeedbackVerdict::badFix,
                                                   QStringLiteral("<b>x</b>")));
            QVERIFY(!r.panel->panelModel().feedbackVisible());
            QCOMPARE(s.feedbackConfirmation(),
                     std::optional<QString>(QStringLiteral("Thanks · will send when the server is back")));
            r.f.clock.advance(std::chrono::seconds(3));
            SessionFixture::settle();
            QVERIFY(!s.feedbackConfirmation());
        }
    }

    // A fast service sends a 100,000-character answer in 20-character pieces and keeps the
    // stream open; Escape, pressed as the pieces arrive and queued behind them as a real
    // press is, closes the panel while the answer still streams.
    void escapeClosesThePanelDuringALongStream()
    {
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        auto producer = r.f.liveAPI->calls.last().producer;
        QString answer;
        for (int k = 0; answer.size() < 100'000; ++k)
            answer += QStringLiteral("went%1 ").arg(k % 89);
        for (qsizetype at = 0; at < 100'000; at += 20)
            producer.yield(StreamEvent::delta(answer.mid(at, 20)));
        // How soon is the stream benchmark's to measure (escapeFromHostileStream).
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        QTRY_VERIFY_WITH_TIMEOUT(!r.panel->controller().isVisible(), 5000);
        // Closed during the run, which the close cancelled: nothing finished it.
        QCOMPARE(r.f.session->phase(), CorrectionPhase::streaming());
        QVERIFY(!r.f.session->result());
    }

    // The result view is made while the answer streams, hidden, and the answer's end shows
    // that same view rather than making one then.
    void theResultViewIsReadyBeforeTheAnswerEnds()
    {
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        auto producer = r.f.liveAPI->calls.last().producer;
        producer.yield(StreamEvent::delta(QStringLiteral("Yesterday we went")));
        QQuickItem *early = nullptr;
        QTRY_VERIFY((early = itemNamed(window->contentItem(), QStringLiteral("result.corrected"))));
        QPointer<QQuickItem> made(early);
        QVERIFY(!early->isVisible());
        QVERIFY(r.endWithMarketAnswer(QStringLiteral("run-1")));
        // The views show the session's end as the event loop's next turn renews them.
        SessionFixture::settle();
        QCOMPARE(itemNamed(window->contentItem(), QStringLiteral("result.corrected")), made.data());
        QVERIFY(made && made->isVisible());
    }

    // A long answer streams, the panel is closed, and the empty panel is opened: it opens
    // at the height of the empty input, placed on the screen by that height, and keeps it
    // once it has drawn.
    void anOpeningIsMeasuredWithItsOwnContent()
    {
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QString answer;
        for (int k = 0; answer.size() < 3000; ++k)
            answer += QStringLiteral(" went%1 to the market").arg(k % 89);
        r.f.liveAPI->calls.last().producer.yield(StreamEvent::delta(answer));
        QTRY_VERIFY(r.panel->inputModel().streamedText().endsWith(answer));
        (void)window->grabWindow();
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!r.panel->controller().isVisible());

        r.f.session->reset(std::nullopt);
        r.panel->controller().show();
        const QRect opened = window->geometry();
        // A window manager maps the window a while after it is shown and may pass it through a
        // place of its own on the way: the frame that counts is the one it keeps, mapped and drawn.
        QVERIFY(QTest::qWaitForWindowExposed(window));
        (void)window->grabWindow();
        SessionFixture::settle();
        QTRY_COMPARE(window->geometry(), opened);
        const QRect visible = window->screen()->availableGeometry();
        QCOMPARE(opened, PanelGeometry::frame(visible, int(std::ceil(r.panel->controller().surface()->contentHeight()))));
        QVERIFY2(opened.height() < 400, qPrintable(QString::number(opened.height())));
    }

    // A wait that grew long ("Almost there…") and was closed: the next opening waits
    // afresh from its label, from its first frame on.
    void aNewOpeningWaitsAfresh()
    {
        double now = 100;
        LoaderClock::setClocksForTesting([&now] { return now; }, [] { return 0.0; });
        const auto restoreClocks = qScopeGuard([] { LoaderClock::setClocksForTesting({}, {}); });
        RenderFixture r(QStringLiteral("reading"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        const QString reading = QStringLiteral("Reading from Text Editor…");
        LoaderClock *clock = nullptr;
        for (LoaderClock *each : window->findChildren<LoaderClock *>()) {
            if (each->label() == reading)
                clock = each;
        }
        QVERIFY(clock);
        now += 6.5;
        clock->tick();
        QTRY_VERIFY(ObservationLog::visibleTexts(*window).contains(QStringLiteral("Almost there…")));
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!r.panel->controller().isVisible());

        now += 2;
        r.f.session->reset(SourceContext{QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"), 9, true});
        r.panel->controller().show();
        const QStringList shown = ObservationLog::visibleTexts(*window);
        QVERIFY2(shown.contains(reading) && !shown.contains(QStringLiteral("Almost there…")), qPrintable(shown.join(" | ")));
        // And it counts from this opening: 4 s on, still the label.
        now += 4;
        clock->tick();
        QCOMPARE(clock->text(), reading);
    }

    // The answer's end draws the result in the frame that takes the streaming view away:
    // every frame from the first streamed words on shows the answer's text.
    void theResultReplacesTheStreamingViewInTheSameFrame()
    {
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QStringList frames;
        const QMetaObject::Connection recording = connect(
            window, &QQuickWindow::frameSwapped, this,
            [&] { frames.append(ObservationLog::visibleTexts(*window).join(QStringLiteral(" | "))); },
            Qt::DirectConnection);
        // Frames still come after the checks (the answer's end fades): the record ends first.
        const auto stopRecording = qScopeGuard([&] { disconnect(recording); });
        QVERIFY(r.endWithMarketAnswer(QStringLiteral("run-1")));
        // The result's closing status row shows once the answer has been drawn, and a few
        // frames after that.
        QTRY_VERIFY(std::any_of(frames.cbegin(), frames.cend(),
                                [](const QString &frame) { return frame.contains(QLatin1String("Copy")); }));
        for (int more = 0; more < 5; ++more) {
            window->update();
            const qsizetype before = frames.size();
            QTRY_VERIFY(frames.size() > before);
        }
        // The streamed words, then the marked fix (its struck words beside the new ones).
        for (const QString &frame : std::as_const(frames))
            QVERIFY2(frame.contains(QLatin1String("Yesterday I ")) && frame.contains(QLatin1String("to the market")),
                     qPrintable(frames.join(u'\n')));
    }

    // The answer's end cross-fades over 180 ms, ease-out: the streaming view, as it last
    // stood, fades out under the result fading in. Every frame shows the answer; the
    // frames between show both views, the result more than halfway in at half the time.
    // Closed halfway, the fade still ends, and the next opening is measured without it.
    void theAnswersEndCrossFades_data()
    {
        QTest::addColumn<bool>("closeHalfway");
        QTest::newRow("to its end") << false;
        QTest::newRow("closed with Escape halfway") << true;
    }
    void theAnswersEndCrossFades()
    {
        using namespace std::chrono_literals;
        QFETCH(bool, closeHalfway);
        SteppedAnimations animations;
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QQuickItem *streaming = itemNamed(window->contentItem(), QStringLiteral("phase.streaming"));
        QQuickItem *result = itemNamed(window->contentItem(), QStringLiteral("phase.result"));
        QVERIFY(streaming && result);
        QVERIFY(r.endWithMarketAnswer(QStringLiteral("run-1")));
        SessionFixture::settle();
        QCOMPARE(r.panel->panelModel().phaseName(), QStringLiteral("done"));
        // The text the streaming view shows (as much of the answer as had streamed).
        const auto streamedShown = [streaming] {
            QString shown;
            if (QQuickItem *column = itemNamed(streaming, QStringLiteral("streaming.text"))) {
                for (QQuickItem *piece : column->childItems()) {
                    if (piece->inherits("QQuickTextEdit") && piece->isVisible())
                        shown += piece->property("text").toString();
                }
            }
            return shown;
        };
        const double settledHeight = r.panel->controller().surface()->contentHeight();

        const std::optional<QList<FadeFrames::Frame>> drawn = FadeFrames::stepThrough(
            animations, r.panel->controller(), streaming, result, QStringLiteral("answer-end"), closeHalfway, streamedShown);
        QVERIFY(drawn);
        const QList<FadeFrames::Frame> &frames = *drawn;
        const QString seen = FadeFrames::describe(frames, QStringLiteral("streaming"), QStringLiteral("result"));
        for (const FadeFrames::Frame &frame : std::as_const(frames)) {
            const QString all = frame.texts.join(QStringLiteral(" | "));
            // The answer, in the held streaming view or in the result, in every frame.
            QVERIFY2(all.contains(QLatin1String("Yesterday I ")) && all.contains(QLatin1String("to the market")),
                     qPrintable(seen));
            // The held view keeps its last look: the streamed words, no grey bars.
            if (frame.leaving > 0) {
                QVERIFY2(!frame.extra.isEmpty() && frame.extra == frames.first().extra
                             && frame.texts.contains(frame.extra.simplified()),
                         qPrintable(seen));
            }
            // Nothing drawn lighter than the two together would.
            QVERIFY2(frame.leaving + frame.coming > 0.999, qPrintable(seen));
        }
        QCOMPARE(frames.first().leaving, 1.0);
        QCOMPARE(frames.first().coming, 0.0);
        for (qsizetype i = 1; i < frames.size(); ++i) {
            const FadeFrames::Frame &frame = frames.at(i);
            if (frame.at < 180) {
                QVERIFY2(frame.leaving > 0 && frame.coming > frames.at(i - 1).coming
                             && frame.coming < 1 && frame.texts.contains(QStringLiteral("Copy")),
                         qPrintable(seen));
            } else {
                QVERIFY2(frame.leaving == 0 && frame.coming == 1, qPrintable(seen));
            }
        }
        // Ease-out: more than halfway in at half the time.
        for (const FadeFrames::Frame &frame : std::as_const(frames)) {
            if (frame.at == 90)
                QVERIFY2(frame.coming > 0.6, qPrintable(seen));
        }
        // The fade changed nothing of the measured content, and ends with its held view gone.
        QCOMPARE(r.panel->controller().surface()->contentHeight(), settledHeight);
        QVERIFY(!streaming->isVisible());
        QVERIFY(!streaming->property("active").toBool());
        QCOMPARE(result->opacity(), 1.0);
        if (closeHalfway) {
            r.f.session->reset(std::nullopt);
            r.panel->controller().show();
            const QRect opened = window->geometry();
            const QRect visible = window->screen()->availableGeometry();
            QCOMPARE(opened, PanelGeometry::frame(visible, int(std::ceil(r.panel->controller().surface()->contentHeight()))));
            QVERIFY2(opened.height() < 400, qPrintable(QString::number(opened.height())));
        }
    }

    // An answer that ends while the panel is hidden had nothing on screen to fade from:
    // the panel opens on the result alone, whatever time the fade would have taken.
    void anAnswerThatEndsHiddenOpensOnTheResult()
    {
        SteppedAnimations animations;
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        r.panel->controller().close();
        QVERIFY(AsyncTest::waitUntil([&] { return !window->isVisible(); }));
        // The next check streams and ends with the panel hidden.
        TestAPI::Script script;
        script.events = {StreamEvent::delta(QStringLiteral("Yesterday I went to the market")),
                         StreamEvent::result(marketAnswer()), StreamEvent::done(10, 5, QStringLiteral("run-2"))};
        r.f.liveAPI->scripts.push_back(script);
        r.f.session->reset(SourceContext{QStringLiteral("Text Editor"), QStringLiteral("org.example.editor"), 9, true});
        SessionFixture::settle();
        r.panel->inputModel().editText(typed);
        r.panel->inputModel().submitText();
        QVERIFY(r.f.waitForEnd());
        SessionFixture::settle();
        QCOMPARE(r.panel->panelModel().phaseName(), QStringLiteral("done"));
        SessionFixture::settle();
        QVERIFY(r.showActive());
        QQuickItem *streaming = itemNamed(window->contentItem(), QStringLiteral("phase.streaming"));
        QQuickItem *result = itemNamed(window->contentItem(), QStringLiteral("phase.result"));
        QVERIFY(streaming && result);
        QVERIFY(!streaming->isVisible());
        QVERIFY(result->isVisible());
        QCOMPARE(result->opacity(), 1.0);
    }

    // The cursor stands right after the streamed text's last character, on its last line,
    // whenever the text or its width changes: also for an answer that came in one piece,
    // which is laid out before the panel has given it its width.
    void theCursorFollowsTheLastCharacter_data()
    {
        QTest::addColumn<QString>("more");
        QTest::addColumn<int>("width");
        QTest::newRow("one piece") << QString() << 620;
        QTest::newRow("a second piece") << " with my sister and our neighbours, who came along with us by bus" << 620;
        QTest::newRow("narrower") << " with my sister and our neighbours, who came along with us by bus" << 360;
    }
    void theCursorFollowsTheLastCharacter()
    {
        QFETCH(QString, more);
        QFETCH(int, width);
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        if (!more.isEmpty()) {
            r.f.liveAPI->calls.last().producer.yield(StreamEvent::delta(more));
            QTRY_VERIFY(r.panel->inputModel().streamedText().endsWith(more));
        }
        (void)window->grabWindow();
        if (width != window->width()) {
            r.panel->controller().surface()->setFrame(QRect(window->position(), QSize(width, window->height())));
            (void)window->grabWindow();
        }
        QQuickItem *column = itemNamed(window->contentItem(), QStringLiteral("streaming.text"));
        QVERIFY(column);
        QQuickItem *last = nullptr;
        for (QQuickItem *piece : column->childItems()) {
            if (piece->inherits("QQuickTextEdit"))
                last = piece;
        }
        QVERIFY(last);
        QQuickItem *cursor = itemNamed(last, QStringLiteral("streaming.cursor"));
        QVERIFY(cursor && cursor->isVisible());
        QRectF end;
        QMetaObject::invokeMethod(last, "positionToRectangle", Q_RETURN_ARG(QRectF, end),
                                  Q_ARG(int, last->property("length").toInt()));
        const QString where = QStringLiteral("cursor at %1,%2; text ends at %3,%4, %5 high")
                                  .arg(cursor->x())
                                  .arg(cursor->y())
                                  .arg(end.x())
                                  .arg(end.y())
                                  .arg(last->property("contentHeight").toDouble());
        QVERIFY2(qAbs(cursor->x() - end.x()) < 0.5 && qAbs(cursor->y() - end.y()) < 0.5, qPrintable(where));
        // The text's last line.
        QVERIFY2(qAbs(end.bottom() - last->property("contentHeight").toDouble()) < 1, qPrintable(where));
        QVERIFY2(end.x() > 0 && end.x() < last->width(), qPrintable(where));
    }

    // One long word without spaces (a pasted blob) is laid out in bounded pieces, while it
    // streams and when it is done, which together show the whole word.
    void aLongWordIsLaidOutInPieces()
    {
        RenderFixture r(QStringLiteral("streaming"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        auto producer = r.f.liveAPI->calls.last().producer;
        QString word;
        for (int k = 0; word.size() < 20'000; ++k)
            word += k % 11 == 10 ? QStringLiteral("\U0001F600") : QString(QChar(u'a' + k % 26));
        producer.yield(StreamEvent::delta(QStringLiteral(" ")));
        for (qsizetype at = 0; at < word.size(); at += 20)
            producer.yield(StreamEvent::delta(word.mid(at, 20)));
        QTRY_VERIFY(r.panel->inputModel().streamedText().endsWith(word.right(100)));
        const auto piecesOf = [](QQuickItem *column, qsizetype longest) {
            QStringList shown;
            for (QQuickItem *piece : column->childItems()) {
                if (!piece->inherits("QQuickTextEdit"))
                    continue;
                const int length = piece->property("length").toInt();
                if (length > longest)
                    return QStringList{QStringLiteral("a piece of %1 characters").arg(length)};
                QString plain;
                QMetaObject::invokeMethod(piece, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0), Q_ARG(int, length));
                shown.append(plain);
            }
            return shown;
        };
        QQuickItem *streaming = itemNamed(window->contentItem(), QStringLiteral("streaming.text"));
        QVERIFY(streaming);
        const QStringList streamed = piecesOf(streaming, TextPieces::size + 1);
        QVERIFY2(streamed.size() > 2, qPrintable(streamed.join(u'|').left(200)));
        QCOMPARE(streamed.join(QString()), r.panel->inputModel().streamedText());

        producer.yield(StreamEvent::result(makeAnswer(word)));
        producer.yield(StreamEvent::done(10, 5, QStringLiteral("run-1")));
        producer.finish();
        QVERIFY(r.f.waitForEnd());
        SessionFixture::settle();
        QQuickItem *corrected = itemNamed(window->contentItem(), QStringLiteral("result.corrected"));
        QVERIFY(corrected);
        auto *pieces = static_cast<TextPiecesModel *>(r.panel->resultModel().correctedPiecesModel());
        QTRY_VERIFY(pieces->rowCount() > 10 && pieces->settled());
        const QStringList done = piecesOf(corrected, 3 * TextPieces::size + 16);
        QVERIFY2(done.size() > 10, qPrintable(done.join(u'|').left(200)));
        QVERIFY(done.join(QString()).contains(word));
        r.render(QStringLiteral("panel-long-word"));
    }

    // A long answer's marked text is laid out in pieces of a few hundred characters, a
    // piece a frame, which together show the whole (bounded) text with its lines.
    void aLongAnswerIsLaidOutInPieces()
    {
        RenderFixture r(QStringLiteral("many-words"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QQuickItem *corrected = itemNamed(window->contentItem(), QStringLiteral("result.corrected"));
        QVERIFY(corrected);
        // Once the changes are marked (a long text's difference comes from a worker).
        auto *pieces = static_cast<TextPiecesModel *>(r.panel->resultModel().correctedPiecesModel());
        QTRY_VERIFY(r.panel->resultModel().diffNote().isEmpty() && pieces->rowCount() > 10 && pieces->settled());
        QStringList shown;
        for (QQuickItem *piece : corrected->childItems()) {
            if (!piece->inherits("QQuickTextEdit"))
                continue;
            const QString text = piece->property("text").toString();
            const int length = piece->property("length").toInt();
            QVERIFY2(length <= 3 * TextPieces::size + 16, qPrintable(QStringLiteral("a piece of %1 characters").arg(length)));
            QString plain;
            QMetaObject::invokeMethod(piece, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0), Q_ARG(int, length));
            shown.append(plain);
        }
        QVERIFY(shown.size() > 10);
        // The pieces, a line apart, are the marked text: every corrected word in order.
        const QString all = shown.join(u'\n');
        QVERIFY(all.contains(QStringLiteral("word3x word3")));
        QCOMPARE(all.count(QStringLiteral("word")), 1500 + 150);
        QCOMPARE(all.count(u'\n') + all.count(QChar(0x2028)), 1500 / 120);
        r.render(QStringLiteral("panel-long-answer"));
    }

    // Keys pressed in the real window go through the one key router; other keys reach
    // the focused editor.
    void keysReachTheRouterAndTheEditor()
    {
        RenderFixture r(QStringLiteral("done"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(r.clipboard.text(), std::optional<QString>(marketAnswer().corrected));
        QVERIFY(r.panel->barModel().copied());
        QTest::keyClick(window, Qt::Key_Escape);
        QVERIFY(!r.panel->controller().isVisible());
        r.f.clock.advance(PanelSessionAdapter::copiedFor);
        SessionFixture::settle();

        // While typing, the editor has the focus and gets the letters; Return fixes.
        RenderFixture typing(QStringLiteral("input"));
        window = typing.showActive();
        QVERIFY(window);
        QTest::keyClick(window, 'x');
        QCOMPARE(typing.f.session->input(), QStringLiteral("x"));
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(typing.f.session->phase(), CorrectionPhase::streaming());
    }

    // A selection arrives while the editor shows, the user edits it, and a note is
    // cleared on the way: the text goes one way each time, and a selection's line breaks
    // reach the session as they were read.
    // A long text reaches the header cut: typing at its start keeps the unseen rest, and
    // select-all then typing replaces the whole text.
    void theHeaderHoldsALongTextCut()
    {
        RenderFixture r(QStringLiteral("input"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QString whole;
        for (int k = 0; whole.size() < 20 * PanelInputModel::headerChars; ++k)
            whole += QStringLiteral("word%1 ").arg(k);
        r.f.session->setInput(whole);
        SessionFixture::settle();
        QVERIFY(r.panel->inputModel().editorCut());
        QTest::keyClick(window, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(window, 'x');
        QCOMPARE(r.f.session->input(), QStringLiteral("x") + whole);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window, 'y');
        QCOMPARE(r.f.session->input(), QStringLiteral("y"));
    }

    // The bar's two ends: the status and then the buttons at the trailing end while
    // typing; with a result, Copy at the leading end and the replace pill at the trailing
    // end; while rewriting, Check and Back at the leading end.
    void theBarsButtonsSitAtTheirEnds_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QStringList>("leading");
        QTest::addColumn<QStringList>("trailing");
        QTest::newRow("typing") << "input" << QStringList{} << QStringList{"bar.go"};
        QTest::newRow("a result") << "done" << QStringList{"bar.copy"} << QStringList{"bar.pill"};
        QTest::newRow("rewriting") << "rewriting" << QStringList{"bar.check", "bar.back"} << QStringList{};
    }
    void theBarsButtonsSitAtTheirEnds()
    {
        QFETCH(QString, phase);
        QFETCH(QStringList, leading);
        QFETCH(QStringList, trailing);
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        RenderFixture r(phase == QLatin1String("rewriting") ? QStringLiteral("done") : phase);
        if (phase == QLatin1String("rewriting")) {
            r.f.session->startRetry();
            SessionFixture::settle();
        }
        QVERIFY(!r.render(QStringLiteral("panel-bar-") + phase).isNull());
        QQuickItem *root = r.panel->controller().surface()->quickWindow()->contentItem();
        QQuickItem *bar = itemNamed(root, QStringLiteral("panel.bottomBar"));
        QVERIFY(bar);
        const auto place = [&](const QString &name) {
            QQuickItem *item = itemNamed(root, name);
            return item && item->isVisible() ? item->mapRectToItem(bar, QRectF(0, 0, item->width(), item->height()))
                                             : QRectF();
        };
        qreal end = 0;
        for (const QString &name : leading) {
            const QRectF at = place(name);
            QVERIFY2(!at.isNull(), qPrintable(name));
            // Each after the one before, from the bar's start.
            QVERIFY2(at.left() >= end && at.left() <= end + 8.5, qPrintable(QStringLiteral("%1 at %2").arg(name).arg(at.left())));
            end = at.right();
        }
        QVERIFY(end < bar->width() / 2);
        end = bar->width();
        for (auto name = trailing.crbegin(); name != trailing.crend(); ++name) {
            const QRectF at = place(*name);
            QVERIFY2(!at.isNull(), qPrintable(*name));
            QVERIFY2(at.right() <= end && at.right() >= end - 8.5,
                     qPrintable(QStringLiteral("%1 ends at %2 of %3").arg(*name).arg(at.right()).arg(bar->width())));
            end = at.left();
        }
        QVERIFY(end > bar->width() / 2);
    }

    // The explained fix's words are underlined in the appearance's yellow.
    void theFixsWordsAreUnderlinedInYellow_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void theFixsWordsAreUnderlinedInYellow()
    {
        QFETCH(QString, appearance);
        Theme::instance()->setAppearanceName(appearance);
        RenderFixture r(QStringLiteral("done"));
        const QImage image = r.render(QStringLiteral("panel-underline-") + appearance);
        QVERIFY(!image.isNull());
        QQuickItem *text = itemNamed(r.panel->controller().surface()->quickWindow()->contentItem(),
                                     QStringLiteral("result.corrected"));
        QVERIFY(text && text->isVisible());
        const QRect area = text->mapRectToScene(QRectF(0, 0, text->width(), text->height())).toAlignedRect()
                               .intersected(image.rect());
        const QColor yellow = Theme::instance()->yellow();
        int drawn = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                drawn += std::abs(pixel.red() - yellow.red()) + std::abs(pixel.green() - yellow.green())
                        + std::abs(pixel.blue() - yellow.blue())
                    < 40;
            }
        }
        // A line under "went" (about 40 px at 17 px).
        QVERIFY2(drawn >= 25, qPrintable(QString::number(drawn)));
    }

    // "More · 1 change" opened, then Wrong? → wrong meaning: the next answer streams in
    // the result's place and shows its list collapsed.
    void theMoreListStartsCollapsedForTheNextAnswer()
    {
        RenderFixture r(QStringLiteral("done"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        QQuickItem *more = itemNamed(window->contentItem(), QStringLiteral("result.more"));
        QVERIFY(more && more->isVisible());
        QTest::mouseClick(window, Qt::LeftButton, {}, more->mapToScene(QPointF(12, 6)).toPoint());
        QVERIFY(more->property("open").toBool());

        r.f.session->setShowFeedback(true);
        SessionFixture::settle();
        Q_EMIT r.panel->panelModel().feedbackRequested(FeedbackVerdict::wrongMeaning,
                                                        QStringLiteral("the market near our home"));
        SessionFixture::settle();
        QCOMPARE(r.panel->panelModel().phaseName(), QStringLiteral("streaming"));
        QVERIFY(r.endWithMarketAnswer(QStringLiteral("run-8")));
        SessionFixture::settle();
        QCOMPARE(r.panel->panelModel().phaseName(), QStringLiteral("done"));
        more = itemNamed(window->contentItem(), QStringLiteral("result.more"));
        QVERIFY(more && more->isVisible());
        QVERIFY(!more->property("open").toBool());
    }

    // In a shown result one Tab turns the panel to translate mode, with the result kept;
    // Tab there turns it back to the same answer, and again.
    void tabTurnsToTranslateAndBackToTheSameAnswer()
    {
        RenderFixture r(QStringLiteral("done"));
        r.translateSession = std::make_unique<TranslateSession>(*r.f.router, *r.f.prefs);
        TranslatePanelModel::Services translateServices;
        translateServices.clipboard = &r.clipboard;
        translateServices.clock = &r.f.clock;
        int toFix = 0;
        TranslatePanelModel *translate = nullptr;
        translateServices.toFix = [&] {
            ++toFix;
            translate->setActive(false);
        };
        translate = new TranslatePanelModel(*r.translateSession, *r.f.prefs, std::move(translateServices), r.panel.get());
        r.panel->setTranslate(translate);
        r.onTranslate = [&] { translate->setActive(true); };
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        const std::optional<CorrectionResult> answer = r.f.session->result();
        QVERIFY(answer);

        for (int round = 1; round <= 2; ++round) {
            QTest::keyClick(window, Qt::Key_Tab);
            QCOMPARE(r.toTranslate, round);
            QVERIFY(translate->active());
            QTest::keyClick(window, Qt::Key_Tab);
            QCOMPARE(toFix, round);
            QVERIFY(!translate->active());
            SessionFixture::settle();
            QCOMPARE(r.f.session->phase(), CorrectionPhase::done());
            QCOMPARE(r.f.session->input(), typed);
            QCOMPARE(r.f.session->result(), answer);
            QCOMPARE(r.panel->panelModel().phaseName(), QStringLiteral("done"));
        }
    }

    void theEditorAndTheSessionShareTheTextWithoutALoop()
    {
        RenderFixture r(QStringLiteral("input"));
        QQuickWindow *window = r.showActive();
        QVERIFY(window);
        r.f.session->setInput(QStringLiteral("I goed home.\r\n"));
        SessionFixture::settle();
        QCOMPARE(r.f.session->input(), QStringLiteral("I goed home.\r\n"));
        QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(window, 'x');
        QVERIFY(r.f.session->input().endsWith(QLatin1Char('x')));
        r.f.session->setInput(QString());
        SessionFixture::settle();
        QTest::keyClick(window, 'y');
        QCOMPARE(r.f.session->input(), QStringLiteral("y"));
    }
};

FEXLO_TEST(PanelRenderTest)
#include "PanelRenderTest.moc"
