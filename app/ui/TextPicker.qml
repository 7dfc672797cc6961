import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A pop-up picker of texts, sized to its widest option, drawn in the theme's colours in
// either appearance (the control's own text and list follow the desktop palette, which
// need not match the theme); reports a choice through `picked`. Tab reaches it; Space
// and Return open its list then (the arrows pick in the list, as with the mouse).
ComboBox {
    id: picker

    property string label
    property bool small: false
    signal picked(int index)

    focusPolicy: Qt.TabFocus
    implicitHeight: small ? 24 : Theme.controlHeight
    implicitContentWidthPolicy: ComboBox.WidestText
    font.pixelSize: small ? Theme.fontSmall : Theme.fontBody
    leftPadding: small ? 8 : 10
    rightPadding: small ? 24 : 30
    Accessible.name: label
    // A disabled picker fades as a whole, its value included.
    opacity: enabled ? 1 : 0.4
    onActivated: index => picker.picked(index)

    Keys.onPressed: event => listKeys.pressed(event)
    Keys.onReleased: event => listKeys.released(event)

    PopupListKeys { id: listKeys }
    FocusRing {}

    // A text input, as the control's own: only such a content item is sized to the widest
    // option. Disabled like the control's own, so that clicks reach the picker.
    contentItem: TextInput {
        enabled: false
        readOnly: true
        text: picker.displayText
        font: picker.font
        color: Theme.primary
        verticalAlignment: TextInput.AlignVCenter
    }
    indicator: Glyph {
        x: picker.width - width - (picker.small ? 6 : 8)
        y: (picker.height - height) / 2
        name: "chevron.up.chevron.down"
        size: picker.small ? 14 : 16
        color: Theme.secondary
    }
    background: Rectangle {
        radius: 6
        color: Theme.subtleFill
        border.width: 0.5
        border.color: Theme.pillStroke
    }
    delegate: ItemDelegate {
        required property int index
        required property var modelData
        width: ListView.view ? ListView.view.width : implicitWidth
        highlighted: picker.highlightedIndex === index
        font: picker.font
        contentItem: Text {
            text: parent.modelData
            textFormat: Text.PlainText
            font: picker.font
            color: Theme.primary
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: parent.highlighted ? Theme.selectionFill : "transparent"
        }
    }
    popup.background: Rectangle {
        radius: 6
        color: Theme.windowBackground
        border.width: 0.5
        border.color: Theme.separator
    }
}
