#include "tests/support/TestRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTest>

// The brand mark drawn in a translucent colour over white: every pixel it covers is
// one of its two colours, blended once. A cell edge between device pixels leaves a
// lighter row and a shared row blended twice (a darker seam across the stem).
class FexloMarkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsCoverWholePixels_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("the panel's, 15") << 15;
        QTest::newRow("the settings', 18") << 18;
        QTest::newRow("13") << 13;
        QTest::newRow("22") << 22;
    }
    void cellsCoverWholePixels()
    {
        QFETCH(int, size);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData(QStringLiteral(R"(
            import QtQuick
            import Fexlo
            Rectangle {
                width: 40; height: 40; color: "white"
                FexloMark { x: 4; y: 4; size: %1; color: Qt.rgba(0, 0, 0, 0.55) }
            })").arg(size).toUtf8(), QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *root = qobject_cast<QQuickItem *>(made.get());
        QQuickWindow window;
        window.resize(40, 40);
        root->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow();
        QVERIFY(!image.isNull());
        const qreal ratio = image.devicePixelRatio();
        QSet<QRgb> inked;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (pixel != qRgb(255, 255, 255))
                    inked.insert(pixel);
            }
        }
        // The foreground once over white, and the accent.
        const int once = 255 - qRound(255 * 0.55);
        QSet<QRgb> expected{qRgb(255, 204, 0)};
        QStringList seen;
        for (const QRgb pixel : std::as_const(inked)) {
            seen.append(QColor(pixel).name());
            if (qAbs(qRed(pixel) - once) <= 1 && qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel))
                expected.insert(pixel);
        }
        QVERIFY2(inked == expected, qPrintable(QStringLiteral("ratio %1: %2").arg(ratio).arg(seen.join(u' '))));
        QCOMPARE(inked.size(), 2);
    }
};

FEXLO_TEST(FexloMarkTest)
#include "FexloMarkTest.moc"
