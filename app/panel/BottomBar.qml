import QtQuick
import QtQuick.Layouts
import Fexlo

// The buttons at the foot of the fix-mode panel; the status row's place at the leading
// end stays empty for now.
RowLayout {
    id: bar

    required property BottomBarModel model

    spacing: 8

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
            opacity: modelData.opacity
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
