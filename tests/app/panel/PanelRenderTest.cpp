#include "app/panel/PanelViewModel.h"
#include "app/panel/QuickPanelSurface.h"
#include "app/panel/ResultViewModel.h"
#include "app/ui/Theme.h"
#include "core/text/NativeLanguage.h"
#include "tests/support/TestRegistry.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

// Renders the panel offscreen (software Qt Quick) and writes PNGs into $FEXLO_RENDER_DIR
// when set, so that a person can look at them.
class PanelRenderTest : public QObject
{
    Q_OBJECT

    static PanelRunState doneState()
    {
        CorrectionResult result(CorrectionResult::Status::ok, InputMode::check,
                                QStringLiteral("Yesterday I went to the market with my sister."),
                                Mistake(QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("verb-tense"),
                                        QStringLiteral("“go” fiilinin geçmiş hali düzensizdir: went. İyi çalıştın! ğüşıöç"),
                                        QStringLiteral("The past of “go” is irregular: went.")),
                                std::nullopt, {}, std::nullopt);
        result.meaningTR = QStringLiteral("Dün kız kardeşimle pazara gittim.");
        result.otherFixes = {{QStringLiteral("whit"), QStringLiteral("with"), QStringLiteral("spelling")}};
        PanelRunState state;
        state.phase = PanelPhase::done;
        state.input = QStringLiteral("yesterday i goed to the market whit my sister <b>");
        state.diffTokens = WordDiff::diff(state.input, result.corrected);
        state.result = result;
        state.usedOffline = true;
        return state;
    }

    static QImage render(const QString &name, const PanelRunState &state, const QString &appearance)
    {
        Theme::instance()->setAppearanceName(appearance);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        PanelViewModel panel;
        ResultViewModel result(Theme::instance());
        panel.setState(state);
        result.setState(state);
        QuickPanelSurface surface(engine, {{QStringLiteral("panel"), QVariant::fromValue(&panel)},
                                           {QStringLiteral("result"), QVariant::fromValue(&result)}});
        const int height = int(std::ceil(surface.contentHeight()));
        surface.setFrame(QRect(0, 0, 620, height));
        surface.orderFront(false);
        if (!QTest::qWaitForWindowExposed(surface.quickWindow()))
            return {};
        QImage image = surface.quickWindow()->grabWindow();
        const QString dir = qEnvironmentVariable("FEXLO_RENDER_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            image.save(QDir(dir).filePath(name + QStringLiteral(".png")));
        }
        return image;
    }

private Q_SLOTS:
    void initTestCase() { NativeLanguage::setCurrent(NativeLanguage::tr); }
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void donePhase_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void donePhase()
    {
        QFETCH(QString, appearance);
        const QImage image = render(QStringLiteral("panel-done-") + appearance, doneState(), appearance);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), QSize(620, 560));
        // The background is the theme's opaque window colour.
        QCOMPARE(image.pixelColor(300, 300).rgb(), Theme::instance()->windowBackground().rgb());
    }

    void failedPhaseFollowsItsContent()
    {
        PanelRunState state;
        state.phase = PanelPhase::failed;
        state.failure = QStringLiteral("The request was interrupted. Press ↩ to try again.");
        const QImage image = render(QStringLiteral("panel-failed-light"), state, QStringLiteral("light"));
        QVERIFY(!image.isNull());
        QVERIFY(image.height() < 200);
    }
};

FEXLO_TEST(PanelRenderTest)
#include "PanelRenderTest.moc"
