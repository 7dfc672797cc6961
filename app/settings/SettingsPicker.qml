import QtQuick
import QtQuick.Controls.Basic
import Fexlo

// A pop-up picker of texts, sized to its content; reports a choice through `picked`.
ComboBox {
    id: picker

    property string label
    signal picked(int index)

    focusPolicy: Qt.NoFocus
    implicitHeight: 24
    implicitContentWidthPolicy: ComboBox.WidestText
    font.pixelSize: Theme.fontSmall
    leftPadding: 8
    rightPadding: 24
    Accessible.name: label
    onActivated: index => picker.picked(index)

    PopupListKeys {}

    indicator: Glyph {
        x: picker.width - width - 6
        y: (picker.height - height) / 2
        name: "chevron.up.chevron.down"
        size: 14
        color: Theme.secondary
    }
    background: Rectangle {
        radius: 6
        color: Theme.subtleFill
        border.width: 0.5
        border.color: Theme.pillStroke
        opacity: picker.enabled ? 1 : 0.5
    }
}
