import QtQuick
import QtQuick.Layouts
import Fexlo

// The foot of the fix-mode panel: the status row and the buttons after it at the
// trailing end; with a result (where the status sits under it), the buttons at the
// leading end and the replace pill at the trailing end.
RowLayout {
    id: bar
    objectName: "panel.bottomBar"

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
        visible: !bar.model.buttonsLead
        Layout.fillWidth: true
        Layout.minimumWidth: 8
    }

    Repeater {
        model: bar.model.buttons
        delegate: ActionChip {
            required property var modelData
            objectName: "bar." + modelData.id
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
        visible: bar.model.buttonsLead
        Layout.fillWidth: true
        Layout.minimumWidth: bar.model.showsPill ? 8 : 0
    }

    ActionsPill {
        objectName: "bar.pill"
        visible: bar.model.showsPill
        primaryTitle: bar.model.pillTitle
        primaryKeys: bar.model.pillKeys
        open: bar.model.actionsOpen
        toggleName: bar.model.actionsToggleName
        onPrimaryClicked: bar.model.pressReplace()
        onToggled: bar.model.toggleActions()
    }
}
