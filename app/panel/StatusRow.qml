import QtQuick
import QtQuick.Layouts
import Fexlo

// The panel's status line: the offline mark, the source's icon, a symbol and the text.
// In the bottom bar it keeps to one line and elides; under the result it wraps.
RowLayout {
    id: row

    required property StatusLineModel model
    property bool singleLine: true

    spacing: 5
    visible: !model.isEmpty

    Glyph {
        visible: row.model.offlineMark
        name: "wifi.slash"
        size: Theme.fontSmall
        color: Theme.secondary
        Layout.alignment: row.singleLine ? Qt.AlignVCenter : Qt.AlignTop
        Accessible.name: row.model.offlineName
    }
    Image {
        visible: row.model.iconSize > 0
        source: row.model.iconSource
        Layout.preferredWidth: row.model.iconSize
        Layout.preferredHeight: row.model.iconSize
        sourceSize.width: row.model.iconSize * 2
        sourceSize.height: row.model.iconSize * 2
        smooth: true
        opacity: row.model.iconOpacity
        Layout.alignment: row.singleLine ? Qt.AlignVCenter : Qt.AlignTop
        Accessible.ignored: true
    }
    Glyph {
        visible: row.model.symbol.length > 0
        name: row.model.symbol
        size: Theme.fontSmall
        color: Theme.success
        Layout.alignment: row.singleLine ? Qt.AlignVCenter : Qt.AlignTop
        Accessible.ignored: true
    }
    Text {
        text: row.model.text
        textFormat: Text.PlainText
        elide: row.singleLine ? Text.ElideRight : Text.ElideNone
        wrapMode: row.singleLine ? Text.NoWrap : Text.Wrap
        maximumLineCount: row.singleLine ? 1 : 1000
        font.pixelSize: row.model.faint ? Theme.fontCaption : Theme.fontSmall
        color: Theme.secondary
        opacity: row.model.faint ? 0.75 : 1
        Layout.fillWidth: true
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignVCenter
    }
}
