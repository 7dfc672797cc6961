import QtQuick
import QtQuick.Layouts
import Fexlo

// One line of meaning in the user's language, after the language's small badge.
RowLayout {
    id: line

    property string badge
    property string text
    property string accessibleName

    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleName

    Rectangle {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        implicitWidth: code.implicitWidth + 8
        implicitHeight: code.implicitHeight + 2
        radius: 3
        color: Theme.quaternaryFill
        Accessible.ignored: true
        Text {
            id: code
            anchors.centerIn: parent
            text: line.badge
            textFormat: Text.PlainText
            font.pixelSize: 9
            font.weight: Font.Bold
            color: Theme.secondary
        }
    }
    TextEdit {
        Layout.fillWidth: true
        text: line.text
        textFormat: TextEdit.PlainText
        ColorEmoji.enabled: true
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.Wrap
        font.pixelSize: Theme.fontBody
        color: Theme.secondary
        selectionColor: Theme.selectionFill
        Accessible.ignored: true
    }
}
