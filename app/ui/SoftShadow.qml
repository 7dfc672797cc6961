import QtQuick

// The shadow of a floating surface, filling the surface and drawn under it: rings of
// faint black widening out from its outline, as the software renderer draws no blur.
Item {
    id: shadow

    // The surface's corner radius.
    property real radius: 8
    // How far the shadow reaches past the outline, and how far down it is moved.
    property real blur: 14
    property real offsetY: 6
    // The black's opacity right at the outline.
    property real strength: 0.3
    readonly property int rings: 7

    anchors.fill: parent
    z: -1

    Repeater {
        model: shadow.rings
        Rectangle {
            required property int index
            readonly property real grow: shadow.blur * (index + 1) / shadow.rings
            x: -grow
            y: -grow + shadow.offsetY
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            // All the rings together give `strength` at the outline.
            color: Qt.rgba(0, 0, 0, 1 - Math.pow(1 - shadow.strength, 1 / shadow.rings))
        }
    }
}
