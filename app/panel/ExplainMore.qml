import QtQuick
import QtQuick.Layouts
import Fexlo

// The longer explanation under the lesson, as labelled rows; fades in and out.
ColumnLayout {
    id: more

    required property ResultViewModel result

    ExplainMoreModel {
        id: rowsModel
        result: more.result
    }

    visible: opacity > 0
    opacity: rowsModel.shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 180 } }
    spacing: 8

    Repeater {
        model: rowsModel.rows
        delegate: RowLayout {
            id: line
            required property var modelData
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 10
            Text {
                Layout.preferredWidth: 70
                Layout.alignment: Qt.AlignTop
                text: line.modelData.label
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontCaption
                font.weight: Font.Medium
                color: Theme.secondary
            }
            Text {
                Layout.fillWidth: true
                text: line.modelData.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: Theme.fontSmall
                color: Theme.primary
            }
        }
    }
}
