import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// The fix/translate switch at the end of the header row. It shows the mode it is told
// and reports a click on a segment; the owner switches the mode.
Rectangle {
    id: modeSwitch

    property var segments: []
    property string accessibleName
    property string tooltip

    signal picked(int index)

    implicitWidth: row.implicitWidth + 4
    implicitHeight: 24
    radius: height / 2
    color: Theme.quaternaryFill
    Accessible.name: accessibleName

    HoverHandler { id: hover }
    ToolTip.visible: tooltip.length > 0 && hover.hovered
    ToolTip.text: tooltip
    ToolTip.delay: 800

    Row {
        id: row
        anchors.centerIn: parent

        Repeater {
            model: modeSwitch.segments
            delegate: Rectangle {
                required property var modelData
                required property int index
                height: 20
                width: label.implicitWidth + 16
                radius: height / 2
                color: modelData.selected ? Theme.selectionFill : "transparent"
                opacity: modelData.enabled ? 1 : 0.45
                Accessible.role: Accessible.Button
                Accessible.name: modelData.title
                Accessible.selected: modelData.selected
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: parent.modelData.title
                    textFormat: Text.PlainText
                    font.pixelSize: Theme.fontCaption
                    font.weight: parent.modelData.selected ? Font.DemiBold : Font.Medium
                    color: parent.modelData.selected ? Theme.primary : Theme.secondary
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: parent.modelData.enabled
                    onClicked: modeSwitch.picked(parent.index)
                }
            }
        }
    }
}
