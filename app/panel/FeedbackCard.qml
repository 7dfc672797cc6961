import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Fexlo

// The card over the result that tells the service how the fix did: four verdicts, a
// note, Cancel and Send (Fix Again for a wrong meaning). Ctrl+1 to Ctrl+4 pick a verdict.
Rectangle {
    id: card
    objectName: "feedback.card"

    required property PanelViewModel panel

    FeedbackCardModel {
        id: cardState
        panel: card.panel
    }

    implicitWidth: 320
    // Comes in from the bottom-trailing corner.
    transformOrigin: Item.BottomRight
    ParallelAnimation {
        running: true
        NumberAnimation { target: card; property: "scale"; from: 0.97; to: 1; duration: 180; easing.type: Easing.OutQuad }
        NumberAnimation { target: card; property: "opacity"; from: 0; to: 1; duration: 180; easing.type: Easing.OutQuad }
    }
    implicitHeight: column.implicitHeight + 8
    radius: 14
    color: Theme.floatingBackground
    border.color: Theme.floatingStroke
    border.width: 0.5
    Accessible.role: Accessible.Grouping
    Accessible.name: "Feedback"

    SoftShadow { radius: card.radius; strength: 0.25 }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 10
        color: "transparent"
        border.color: Theme.separator
        border.width: 0.5
    }

    ColumnLayout {
        id: column
        x: 4
        y: 4
        width: card.width - 8
        spacing: 0

        Text {
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Layout.topMargin: 8
            Layout.bottomMargin: 4
            text: cardState.header
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            font.weight: Font.Medium
            color: Theme.secondary
        }

        Repeater {
            model: cardState.chips
            delegate: Rectangle {
                id: chip
                required property var modelData
                Layout.fillWidth: true
                implicitHeight: chipRow.implicitHeight + 10
                radius: 8
                color: modelData.selected ? Theme.selectionFill : "transparent"
                Accessible.role: Accessible.RadioButton
                Accessible.name: modelData.title
                Accessible.checked: modelData.selected

                RowLayout {
                    id: chipRow
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    spacing: 8
                    Item {
                        Layout.preferredWidth: 16
                        implicitHeight: 12
                        Glyph {
                            anchors.centerIn: parent
                            name: chip.modelData.symbol
                            size: 12
                            color: chip.modelData.selected ? Theme.primary : Theme.secondary
                        }
                    }
                    Text {
                        text: chip.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: Theme.fontBody
                        font.weight: chip.modelData.selected ? Font.DemiBold : Font.Normal
                        color: Theme.primary
                    }
                    Item { Layout.fillWidth: true; Layout.minimumWidth: 12 }
                    Keycaps { keys: chip.modelData.keys }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: cardState.choose(chip.modelData.number)
                }
            }
        }

        TextField {
            id: noteField
            objectName: "feedback.note"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 6
            placeholderText: cardState.placeholder
            placeholderTextColor: Theme.secondary
            font.pixelSize: Theme.fontSmall
            color: Theme.primary
            // The control's own box follows the desktop palette, not the theme.
            background: Rectangle {
                implicitHeight: 26
                radius: 5
                color: Theme.windowBackground
                border.width: 1
                border.color: Theme.pillStroke
            }
            focus: true
            Accessible.name: cardState.noteLabel
            onTextChanged: cardState.note = text
            Component.onCompleted: forceActiveFocus()
            Keys.onPressed: (event) => {
                if ((event.modifiers & Qt.ControlModifier) && event.key >= Qt.Key_1 && event.key <= Qt.Key_4) {
                    cardState.choose(event.key - Qt.Key_0)
                } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    cardState.submit()
                } else if (event.key === Qt.Key_Escape) {
                    cardState.cancel()
                } else {
                    return
                }
                event.accepted = true
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.topMargin: 8
            Layout.bottomMargin: 6
            spacing: 8
            // The hint takes the room the buttons leave, on two lines if it must: the
            // card keeps its width inside the panel whatever the verdict.
            Text {
                Layout.fillWidth: true
                text: cardState.hint
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontCaption
                color: Theme.secondary
            }
            CompactButton {
                text: cardState.cancelTitle
                onClicked: cardState.cancel()
            }
            CompactButton {
                objectName: "feedback.send"
                text: cardState.sendTitle
                enabled: cardState.canSend
                onClicked: cardState.submit()
            }
        }
    }
}
