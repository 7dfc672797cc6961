import QtQuick
import Fexlo

// The product-by-maker credit; the support link and the legal notice on request. The
// links are Tab stops: Space and Return open them.
Column {
    id: footer

    property bool showSupport: false
    property bool showCopyright: false

    spacing: 2
    Accessible.role: Accessible.Grouping

    MakerFooterModel {
        id: lines
        showSupport: footer.showSupport
        showCopyright: footer.showCopyright
    }

    Row {
        spacing: 4
        Text {
            text: lines.productName
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            color: Theme.secondary
        }
        Text {
            text: lines.byText
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            color: Theme.secondary
        }
        Text {
            text: lines.companyName
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontCaption
            font.underline: true
            color: Theme.primary
            Accessible.role: Accessible.Link
            Accessible.name: text
            objectName: "link.company"
            activeFocusOnTab: true
            Keys.onSpacePressed: lines.openLink(lines.companyURL)
            Keys.onReturnPressed: lines.openLink(lines.companyURL)
            Keys.onEnterPressed: lines.openLink(lines.companyURL)
            FocusRing { targetRadius: 2 }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: lines.openLink(lines.companyURL)
            }
        }
    }
    Text {
        visible: footer.showSupport
        text: lines.supportText
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        font.underline: true
        color: Theme.primary
        Accessible.role: Accessible.Link
        Accessible.name: text
        objectName: "link.support"
        activeFocusOnTab: true
        Keys.onSpacePressed: lines.openLink(lines.supportURL)
        Keys.onReturnPressed: lines.openLink(lines.supportURL)
        Keys.onEnterPressed: lines.openLink(lines.supportURL)
        FocusRing { targetRadius: 2 }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: lines.openLink(lines.supportURL)
        }
    }
    Text {
        visible: footer.showCopyright
        text: lines.copyrightText
        textFormat: Text.PlainText
        font.pixelSize: Theme.fontCaption
        color: Theme.secondary
    }
}
