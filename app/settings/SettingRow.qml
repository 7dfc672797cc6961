import QtQuick
import Fexlo

// One labelled row of a card: the label with an optional detail, the control at the
// trailing edge, and a divider unless it is the card's last row.
Item {
    id: row

    property string label
    property string detail
    property bool last: false
    default property alias control: controlSlot.data

    width: parent ? parent.width : 400
    implicitHeight: Math.max(labels.implicitHeight, controlSlot.childrenRect.height) + 24 + (last ? 0 : 1)

    Column {
        id: labels
        x: 16
        width: row.width - 32 - controlSlot.childrenRect.width - 12
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: row.last ? 0 : -0.5
        spacing: 2
        Text {
            width: parent.width
            text: row.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: Theme.primary
        }
        Text {
            visible: row.detail.length > 0
            width: parent.width
            text: row.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 11
            color: Theme.secondary
        }
    }

    Item {
        id: controlSlot
        x: row.width - 16 - childrenRect.width
        width: childrenRect.width
        height: childrenRect.height
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: row.last ? 0 : -0.5
    }

    Rectangle {
        visible: !row.last
        x: 16
        width: row.width - 16
        height: 1
        anchors.bottom: parent.bottom
        color: Theme.separator
    }
}
