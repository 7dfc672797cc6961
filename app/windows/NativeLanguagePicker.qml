import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A pop-up of the fourteen native languages, each row "English name · native name" with
// its flag. It shows `currentIndex` and reports a choice through `picked`. Tab reaches
// it; Space and Return open its list then.
ComboBox {
    id: picker

    property string label: "Your language"
    signal picked(int index)

    objectName: "native-language"
    focusPolicy: Qt.TabFocus
    model: NativeLanguageOptions.rows
    textRole: "title"
    implicitHeight: Theme.controlHeight
    font.pixelSize: Theme.fontBody
    Accessible.name: label
    onActivated: index => picker.picked(index)

    Keys.onPressed: event => listKeys.pressed(event)
    Keys.onReleased: event => listKeys.released(event)

    PopupListKeys { id: listKeys }
    FocusRing {}

    contentItem: Row {
        leftPadding: 10
        spacing: 6
        FlagBadge {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 12
            menuIcon: true
            country: picker.currentIndex >= 0 ? NativeLanguageOptions.rows[picker.currentIndex].country : ""
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: picker.displayText
            textFormat: Text.PlainText
            font: picker.font
            color: Theme.primary
        }
    }
    indicator: Glyph {
        x: picker.width - width - 8
        y: (picker.height - height) / 2
        name: "chevron.up.chevron.down"
        size: 16
        color: Theme.secondary
    }
    background: Rectangle {
        implicitWidth: 290
        radius: 6
        color: Theme.subtleFill
        border.width: 0.5
        border.color: Theme.pillStroke
    }
    delegate: ItemDelegate {
        required property var modelData
        required property int index
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: picker.highlightedIndex === index
        Accessible.name: modelData.title
        background: Rectangle {
            color: parent.highlighted ? Theme.selectionFill : "transparent"
        }
        contentItem: Row {
            spacing: 6
            FlagBadge {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 12
                menuIcon: true
                country: modelData.country
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.title
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontBody
                color: Theme.primary
            }
        }
    }
    popup.background: Rectangle {
        radius: 6
        color: Theme.windowBackground
        border.width: 0.5
        border.color: Theme.separator
    }
}
