import QtQuick
import QtQuick.Layouts
import Fexlo

// The foot of the fix-mode panel: the status row at the leading end (but in the done
// phase, where it sits under the result), then the buttons.
RowLayout {
    id: bar

    required property BottomBarModel model
    required property StatusLineModel status

    spacing: 8

    StatusRow {
        visible: bar.model.showsStatus && !bar.status.isEmpty
        model: bar.status
        Layout.maximumWidth: bar.width * 0.6
        clip: true
    }

    Item {
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }

    Repeater {
        model: bar.model.buttons
        delegate: ActionChip {
            required property var modelData
            title: modelData.title
            keys: modelData.keys
            prominent: modelData.prominent
            accent: modelData.accent
            symbol: modelData.symbol
            fillOpacity: modelData.opacity
            onClicked: bar.model.press(modelData.id)
            Behavior on width { SpringAnimation { spring: 3; damping: 0.85 } }
        }
    }

    Item {
        visible: bar.model.showsPill
        Layout.minimumWidth: 8
        implicitWidth: 8
    }

    ActionsPill {
        visible: bar.model.showsPill
        primaryTitle: bar.model.pillTitle
        primaryKeys: bar.model.pillKeys
        open: bar.model.actionsOpen
        toggleName: bar.model.actionsToggleName
        onPrimaryClicked: bar.model.pressReplace()
        onToggled: bar.model.toggleActions()
    }
}
