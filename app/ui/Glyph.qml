import QtQuick
import Fexlo

// An icon by name, drawn from the icon font at `size` pixels.
Text {
    property string name
    property int size: 16

    text: Glyphs.text(name)
    font.family: Glyphs.fontFamily
    font.pixelSize: size
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    color: Theme.primary
    Accessible.ignored: true
}
