import QtQuick
import Fexlo

// A sentence with its mistake marked, as the view model writes it (escaped rich text);
// selectable so it can be copied.
TextEdit {
    property string html

    text: html
    textFormat: TextEdit.RichText
    readOnly: true
    selectByMouse: true
    wrapMode: TextEdit.Wrap
    font.pixelSize: 13
    color: Theme.primary
}
