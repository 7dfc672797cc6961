#include "app/ui/Theme.h"
#include "tests/support/RenderOutput.h"
#include "tests/support/ShownQmlWindow.h"
#include "tests/support/TestRegistry.h"

#include <QQuickItem>
#include <QTest>

namespace {

// A chip alone on the window background, drawn offscreen, at rest and with the pointer over it.
struct ShownChip
{
    QQmlEngine engine;
    std::unique_ptr<ShownQmlWindow> shown;
    QQuickItem *chip = nullptr;

    explicit ShownChip(const QString &kind)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        const QString source = QStringLiteral(R"(
            import QtQuick
            import Fexlo
            Window {
                width: 220; height: 48; color: Theme.windowBackground
                ActionChip { objectName: "chip"; x: 10; y: 10; title: "Try again"; symbol: "IconTryAgain"; %1 }
            })").arg(kind);
        shown = std::make_unique<ShownQmlWindow>(engine, source.toUtf8());
        if (shown->window)
            chip = shown->window->findChild<QQuickItem *>(QStringLiteral("chip"));
    }

    // The capsule's fill, above its label at the leading end.
    QColor fill(const QImage &image) const
    {
        const QPointF at = chip->mapToScene(QPointF(chip->height() / 2, 3));
        return image.pixelColor(at.toPoint());
    }

    QImage hovered()
    {
        QTest::mouseMove(shown->window, chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint());
        hoveredWhenDrawn = chip->property("hovered").toBool();
        return shown->window->grabWindow();
    }
    bool hoveredWhenDrawn = false;

    // Which of the two went wrong when a hovered picture lacks the fill: the chip's state
    // when it was drawn, or the drawing (a second picture of the same state).
    QString hoverReport(const QImage &hover) const
    {
        return QStringLiteral("fill %1 on the background %2; hovered when drawn: %3; drawn again: %4")
            .arg(fill(hover).name(QColor::HexArgb), Theme::instance()->windowBackground().name(QColor::HexArgb),
                 hoveredWhenDrawn ? QStringLiteral("yes") : QStringLiteral("no"),
                 fill(shown->window->grabWindow()).name(QColor::HexArgb));
    }
};

// The chip's symbol (a glyph, which has a name) or its title, the first of them in the tree.
QQuickItem *textOf(QQuickItem *item, bool glyph)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->inherits("QQuickText") && child->isVisible() && child->property("name").isValid() == glyph)
            return child;
        if (QQuickItem *found = textOf(child, glyph))
            return found;
    }
    return nullptr;
}

} // namespace

// The panel's chips: a plain chip shows a fill only under the pointer, a prominent or an
// accent chip always; the symbol, title and keys sit 8 apart.
class ActionChipRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanupTestCase() { Theme::instance()->setAppearanceName(QStringLiteral("system")); }

    void fillAtRestAndUnderThePointer_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("filledAtRest");
        QTest::addColumn<bool>("hoverChangesFill");
        QTest::addColumn<QString>("titleColor");
        for (const char *appearance : {"light", "dark"}) {
            QTest::addRow("%s plain", appearance) << appearance << "" << false << true << "secondary";
            QTest::addRow("%s prominent", appearance) << appearance << "prominent: true" << true << false << "primary";
            QTest::addRow("%s accent", appearance) << appearance << "accent: true" << true << false << "onAccent";
        }
    }
    void fillAtRestAndUnderThePointer()
    {
        QFETCH(QString, appearance);
        QFETCH(QString, kind);
        QFETCH(bool, filledAtRest);
        QFETCH(bool, hoverChangesFill);
        QFETCH(QString, titleColor);
        Theme::instance()->setAppearanceName(appearance);
        ShownChip c(kind);
        QVERIFY2(c.shown->error.isEmpty(), qPrintable(c.shown->error));
        QVERIFY(c.chip);
        const QColor background = Theme::instance()->windowBackground();
        const QImage rest = c.shown->image;
        keepRender(rest, QStringLiteral("chip-%1-%2-rest").arg(appearance, QString(kind).remove(QLatin1String(": true"))));
        QCOMPARE(c.fill(rest) != background, filledAtRest);
        const QImage hover = c.hovered();
        keepRender(hover, QStringLiteral("chip-%1-%2-hover").arg(appearance, QString(kind).remove(QLatin1String(": true"))));
        QVERIFY2(c.fill(hover) != background, qPrintable(c.hoverReport(hover)));
        QCOMPARE(c.fill(hover) != c.fill(rest), hoverChangesFill);

        QQuickItem *title = textOf(c.chip, false);
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Try again"));
        QCOMPARE(title->property("color").value<QColor>().rgba(),
                 Theme::instance()->property(qPrintable(titleColor)).value<QColor>().rgba());
    }

    // An 11-pixel bold symbol, 8 before the title.
    void symbolAndTitleSpacing()
    {
        Theme::instance()->setAppearanceName(QStringLiteral("light"));
        ShownChip c(QStringLiteral("keys: ['Ctrl', 'R']"));
        QVERIFY2(c.shown->error.isEmpty(), qPrintable(c.shown->error));
        QQuickItem *symbol = textOf(c.chip, true);
        QQuickItem *title = textOf(c.chip, false);
        QVERIFY(symbol && title);
        QCOMPARE(symbol->width(), 11.0);
        QVERIFY(symbol->property("font").value<QFont>().bold());
        const qreal symbolEnd = symbol->mapToScene(QPointF(symbol->width(), 0)).x();
        QCOMPARE(title->mapToScene(QPointF()).x() - symbolEnd, 8.0);
    }
};

FEXLO_TEST(ActionChipRenderTest)
#include "ActionChipRenderTest.moc"
