import QtQuick
import Fexlo

// The settings panes' picker: the small pop-up picker of texts.
TextPicker {
    small: true
}
