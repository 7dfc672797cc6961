import QtQuick
import Fexlo

// The heading of a section of a profile page.
Text {
    textFormat: Text.PlainText
    font.pixelSize: 11
    font.bold: true
    color: Theme.secondary
}
