import QtQuick
import Fexlo

// The brand mark: four cells in the foreground colour and one yellow accent cell, on a
// grid four cells wide and three high, centred vertically in its square.
Item {
    id: mark

    property real size: 15
    // The foreground of the place it stands in; the panel draws it in the secondary one.
    property color color: Theme.primary

    readonly property real cell: width / 4
    readonly property real gridTop: (height - 3 * cell) / 2

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Repeater {
        model: [[0, 0], [0, 2], [1, 1], [2, 1]]
        Rectangle {
            required property var modelData
            x: modelData[1] * mark.cell
            y: modelData[0] * mark.cell + mark.gridTop
            width: mark.cell
            height: mark.cell
            color: mark.color
        }
    }
    Rectangle {
        x: 3 * mark.cell
        y: 2 * mark.cell + mark.gridTop
        width: mark.cell
        height: mark.cell
        color: Qt.rgba(1.0, 0.8, 0.0, 1)
    }
}
