/*
 * Tests how FlowLayout breaks children into rows and how much room it then needs. The table drives
 * the static functions rows and fittingSize with plain sizes, so no items are needed. The last
 * test loads a real FlowLayout from QML and checks that its children get the positions that follow
 * from the same rules.
 */
#include "app/ui/FlowLayout.h"
#include "tests/support/TestRegistry.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <limits>

namespace {

using Rows = QList<QList<qsizetype>>;
// A width without limit: nothing wraps, and the fitting width comes from the children alone.
constexpr qreal open = std::numeric_limits<qreal>::infinity();

// Keeps just the child indexes of each row, so that the expected rows can be written as plain
// lists.
Rows itemsOf(const QList<FlowLayout::Row> &rows)
{
    Rows items;
    for (const FlowLayout::Row &row : rows)
        items.append(row.items);
    return items;
}

} // namespace

class FlowLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<QList<QSizeF>>("sizes");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QSizeF>("fits");
        QTest::newRow("no children") << QList<QSizeF>{} << qreal(100) << Rows{} << QSizeF(0, 0);
        // 47 + 6 + 47 is exactly 100, which still fits; with 48 in the next row it is 101 and
        // wraps, giving a height of 10 + 6 + 12 = 28.
        QTest::newRow("exact fit shares a row") << QList<QSizeF>{{47, 10}, {47, 12}} << qreal(100) << Rows{{0, 1}}
                                                << QSizeF(100, 12);
        QTest::newRow("one point more wraps") << QList<QSizeF>{{47, 10}, {48, 12}} << qreal(100) << Rows{{0}, {1}}
                                              << QSizeF(48, 28);
        // The fitting width is capped at the 100 offered, not the child's 150. Height: three rows
        // of 20 and two gaps of 6 make 72.
        QTest::newRow("too wide gets a row of its own")
            << QList<QSizeF>{{30, 20}, {150, 20}, {30, 20}} << qreal(100) << Rows{{0}, {1}, {2}} << QSizeF(100, 72);
        QTest::newRow("open width is one row") << QList<QSizeF>{{30, 10}, {40, 20}, {50, 15}} << open
                                               << Rows{{0, 1, 2}} << QSizeF(132, 20);
    }
    void rows()
    {
        QFETCH(QList<QSizeF>, sizes);
        QFETCH(qreal, width);
        QFETCH(Rows, rows);
        QFETCH(QSizeF, fits);
        QCOMPARE(itemsOf(FlowLayout::rows(sizes, width, 6)), rows);
        QCOMPARE(FlowLayout::fittingSize(sizes, width, 6, 6), fits);
    }

    void childrenArePlacedRowByRow()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Fexlo
            FlowLayout {
                width: 100; spacing: 6; lineSpacing: 6
                Item { implicitWidth: 47; implicitHeight: 10 }
                Item { implicitWidth: 47; implicitHeight: 20 }
                Item { implicitWidth: 150; implicitHeight: 10 }
                Item { implicitWidth: 10; implicitHeight: 10; visible: false }
            })", QUrl());
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *flow = qobject_cast<FlowLayout *>(made.get());
        QVERIFY(flow);
        QQuickWindow window;
        window.resize(200, 200);
        flow->setParentItem(window.contentItem());
        window.show();
        const QList<QQuickItem *> children = flow->childItems();
        // The layout runs after the window is shown, so this waits. The second child is the one to
        // wait for, as its x of 47 + 6 = 53 differs from the starting 0.
        QTRY_COMPARE(children.at(1)->position(), QPointF(53, 0));
        QCOMPARE(children.at(0)->position(), QPointF(0, 0));
        // The first row is as high as its tallest child, so the second starts at 20 + 6 = 26.
        QCOMPARE(children.at(2)->position(), QPointF(0, 26));
        QCOMPARE(children.at(2)->width(), qreal(100));
        // 26 + 10 = 36: the invisible child adds neither a row nor a gap.
        QCOMPARE(flow->implicitHeight(), qreal(36));
        flow->setParentItem(nullptr);
    }
};

FEXLO_TEST(FlowLayoutTest)
#include "FlowLayoutTest.moc"
