import QtQuick
import QtQuick.Window
import Fexlo

// The brand mark: four cells in the foreground colour and one yellow accent cell, on a
// grid four cells wide and three high, centred in its square. Every cell edge lies on a
// whole device pixel: a cell at a fractional position shares a pixel row with its
// neighbour, and with a translucent colour that row is blended twice (a dark seam).
Item {
    id: mark

    property real size: 15
    // The foreground of the place it stands in; the panel draws it in the secondary one.
    property color color: Theme.primary

    readonly property real pixel: 1 / Math.max(1, Screen.devicePixelRatio)
    // Whole device pixels per cell, and the grid's offset in the square.
    readonly property int cellPixels: Math.max(1, Math.round(width / pixel / 4))
    readonly property real cell: cellPixels * pixel
    readonly property real gridLeft: Math.round((width / pixel - 4 * cellPixels) / 2) * pixel
    readonly property real gridTop: Math.round((height / pixel - 3 * cellPixels) / 2) * pixel

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Repeater {
        model: [[0, 0], [0, 2], [1, 1], [2, 1]]
        Rectangle {
            required property var modelData
            x: modelData[1] * mark.cell + mark.gridLeft
            y: modelData[0] * mark.cell + mark.gridTop
            width: mark.cell
            height: mark.cell
            color: mark.color
        }
    }
    Rectangle {
        x: 3 * mark.cell + mark.gridLeft
        y: 2 * mark.cell + mark.gridTop
        width: mark.cell
        height: mark.cell
        color: Qt.rgba(1.0, 0.8, 0.0, 1)
    }
}
