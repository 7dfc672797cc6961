import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// The words corrections leave as written: chips with a remove button, and an add row.
SettingsCard {
    id: card

    required property MyWordsCardModel model

    title: model.title
    footer: model.footer

    Item {
        width: card.width
        implicitHeight: chips.implicitHeight + 12 + 8
        Flow {
            id: chips
            x: 16
            y: 12
            width: parent.width - 32
            spacing: 8
            Repeater {
                model: card.model.words
                delegate: Rectangle {
                    required property string modelData
                    width: chip.implicitWidth + 16
                    height: chip.implicitHeight + 6
                    radius: height / 2
                    color: Theme.quaternaryFill
                    Row {
                        id: chip
                        anchors.centerIn: parent
                        spacing: 4
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: Theme.primary
                        }
                        Glyph {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "xmark"
                            size: 10
                            color: Theme.secondary
                            Accessible.ignored: false
                            Accessible.role: Accessible.Button
                            Accessible.name: card.model.removeLabel(modelData)
                            objectName: "myWords.remove." + modelData
                            activeFocusOnTab: true
                            Keys.onSpacePressed: card.model.remove(modelData)
                            Keys.onReturnPressed: card.model.remove(modelData)
                            Keys.onEnterPressed: card.model.remove(modelData)
                            FocusRing { targetRadius: 3 }
                            MouseArea {
                                anchors.fill: parent
                                anchors.margins: -3
                                cursorShape: Qt.PointingHandCursor
                                onClicked: card.model.remove(modelData)
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        x: 16
        width: card.width - 16
        height: 1
        color: Theme.separator
    }

    Item {
        width: card.width
        implicitHeight: Math.max(field.implicitHeight, addButton.implicitHeight) + 16
        TextField {
            id: field
            objectName: "myWords.field"
            x: 16
            width: parent.width - 32 - addButton.width - 8
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: card.model.placeholder
            text: card.model.newWord
            font.pixelSize: 13
            color: Theme.primary
            placeholderTextColor: Theme.secondary
            background: null
            leftPadding: 0
            onTextEdited: card.model.newWord = text
            onAccepted: card.model.add()
            FocusRing { targetRadius: 4; shown: parent.activeFocus }
        }
        WindowButton {
            id: addButton
            x: parent.width - 16 - width
            anchors.verticalCenter: parent.verticalCenter
            small: true
            text: card.model.addText
            enabled: card.model.canAdd
            onClicked: card.model.add()
        }
    }
}
