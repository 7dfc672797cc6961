import QtQuick
import Fexlo

// The English-first share of the last 14 days: one green bar per day on a fixed 0 to 1
// scale, grid lines at 0, 50 and 100 percent, a day label every 7 days.
Item {
    id: chart

    property var days: []
    property var axisLabels: []
    readonly property int labelWidth: 36
    readonly property int axisHeight: 16
    readonly property real plotHeight: height - axisHeight

    Accessible.role: Accessible.Chart

    Repeater {
        model: chart.axisLabels
        Item {
            required property string modelData
            required property int index
            readonly property real lineY: chart.plotHeight * (1 - index / 2)
            width: chart.width
            Rectangle {
                y: lineY
                width: chart.width - chart.labelWidth
                height: 1
                color: Theme.separator
            }
            Text {
                x: chart.width - chart.labelWidth + 6
                y: lineY - height / 2
                text: modelData
                textFormat: Text.PlainText
                font.pixelSize: 10
                color: Theme.secondary
            }
        }
    }

    Row {
        id: bars
        width: chart.width - chart.labelWidth
        height: chart.plotHeight
        spacing: 4
        Repeater {
            model: chart.days
            Item {
                required property var modelData
                width: (bars.width - bars.spacing * (chart.days.length - 1)) / Math.max(chart.days.length, 1)
                height: bars.height
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: modelData.share * parent.height
                    radius: 2
                    color: Theme.success
                }
                Text {
                    y: bars.height + 2
                    text: modelData.label
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    color: Theme.secondary
                }
            }
        }
    }
}
