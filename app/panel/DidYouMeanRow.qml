import QtQuick
import QtQuick.Layouts
import Fexlo

// The result's alternative sentences: one as a "Did you mean: …?" button, two as chips
// under a header. Picking one makes it the fix; picking it again goes back.
ColumnLayout {
    id: row

    required property ResultViewModel model

    spacing: 6
    Accessible.role: Accessible.Grouping
    Accessible.name: "Did you mean"

    // One alternative.
    Item {
        visible: row.model.singleAlternative
        Layout.fillWidth: true
        implicitHeight: single.implicitHeight
        readonly property var option: row.model.alternatives.length > 0 ? row.model.alternatives[0] : null
        Accessible.role: Accessible.Button
        Accessible.name: option ? option.accessibleName : ""
        Accessible.description: option ? option.hint : ""

        RowLayout {
            id: single
            width: parent.width
            spacing: 6
            Glyph {
                visible: parent.parent.option !== null && parent.parent.option.chosen
                name: "checkmark"
                size: 11
                font.bold: true
            }
            Text {
                objectName: "result.didYouMean"
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontBody
                color: Theme.secondary
                textFormat: Text.StyledText
                text: parent.parent.option ? row.model.didYouMeanRichText : ""
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: row.model.pickAlternative(0)
        }
    }

    // Two alternatives.
    Text {
        visible: !row.model.singleAlternative
        text: row.model.alternativesHeader
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        font.weight: Font.Medium
        color: Theme.secondary
    }
    RowLayout {
        visible: !row.model.singleAlternative
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: row.model.singleAlternative ? [] : row.model.alternatives
            delegate: Rectangle {
                id: chip
                required property var modelData
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                implicitHeight: chipRow.implicitHeight + 14
                radius: 8
                color: modelData.chosen ? Theme.selectionFill : (chipArea.containsMouse ? Theme.subtleFill : Theme.quinaryFill)
                border.color: modelData.chosen ? Theme.accent : Theme.separator
                border.width: modelData.chosen ? 1.5 : 0.5
                Accessible.role: Accessible.Button
                Accessible.name: modelData.accessibleName
                Accessible.description: modelData.hint
                Accessible.checked: modelData.chosen

                RowLayout {
                    id: chipRow
                    x: 10
                    y: 7
                    width: parent.width - 20
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            visible: chip.modelData.label.length > 0
                            text: chip.modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontCaption
                            font.weight: Font.DemiBold
                            color: Theme.secondary
                        }
                        Text {
                            Layout.fillWidth: true
                            text: chip.modelData.sentence
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontBody
                            color: Theme.primary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            visible: chip.modelData.meaning.length > 0
                            Layout.fillWidth: true
                            text: chip.modelData.meaning
                            textFormat: Text.PlainText
                            font.pixelSize: Theme.fontCaption
                            color: Theme.secondary
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Glyph {
                        visible: chip.modelData.chosen
                        Layout.alignment: Qt.AlignTop
                        name: "checkmark"
                        size: 11
                        font.bold: true
                    }
                    Keycaps {
                        visible: !chip.modelData.chosen
                        Layout.alignment: Qt.AlignTop
                        keys: ["Ctrl", String(chip.modelData.number)]
                    }
                }
                MouseArea {
                    id: chipArea
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: row.model.pickAlternative(chip.modelData.number - 1)
                }
            }
        }
    }
}
