import QtQuick
import Fexlo

// The small caption of card titles and of the settings sidebar.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 12
    font.weight: Font.DemiBold
    color: Theme.secondary
}
