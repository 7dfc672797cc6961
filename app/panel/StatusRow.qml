import QtQuick
import Fexlo

// The panel's status line: the offline mark, the source's icon, a symbol and the text.
Row {
    id: row

    required property StatusLineModel model

    spacing: 5
    visible: !model.isEmpty

    Glyph {
        visible: row.model.offlineMark
        name: "wifi.slash"
        size: Theme.fontSmall
        color: Theme.secondary
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: row.model.offlineName
    }
    Image {
        visible: row.model.iconSize > 0
        source: row.model.iconSource
        width: row.model.iconSize
        height: row.model.iconSize
        sourceSize.width: row.model.iconSize * 2
        sourceSize.height: row.model.iconSize * 2
        smooth: true
        opacity: row.model.iconOpacity
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
    Glyph {
        visible: row.model.symbol.length > 0
        name: row.model.symbol
        size: Theme.fontSmall
        color: Theme.success
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true
    }
    Text {
        text: row.model.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: row.model.faint ? Theme.fontCaption : Theme.fontSmall
        color: Theme.secondary
        opacity: row.model.faint ? 0.75 : 1
        anchors.verticalCenter: parent.verticalCenter
    }
}
