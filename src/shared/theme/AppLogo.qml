import QtQuick
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The product logo, tinted entirely in the appearance's ink; the drawing is replaced when
// the asset or the colour changes.
Item {
    id: logo

    enum Variant { Full, Icon }

    property int variant: AppLogo.Variant.Full
    property real logoHeight: 44
    // Drawn off the UI thread (the first image also loads the image format plugins); the logo
    // then shows once drawn rather than holding up the item that holds it.
    property bool asynchronous: false

    readonly property string asset: variant === AppLogo.Variant.Icon
        ? "qrc:/orvanel/assets/branding/orvanel-tv-icon.svg"
        : "qrc:/orvanel/assets/branding/orvanel-tv.svg"
    readonly property color tint: AppTheme.light ? "#101418" : "#F9F9F9"

    implicitHeight: logoHeight * 1.15
    property real drawnWidth: 0
    implicitWidth: drawnWidth

    Accessible.role: Accessible.Graphic
    Accessible.name: "OrvanelTV"

    // Keyed by asset and colour: a change of either builds a new drawing.
    Repeater {
        id: drawing
        model: [logo.asset + "|" + logo.tint]

        delegate: Item {
            width: logo.width
            height: logo.height
            implicitWidth: image.implicitWidth
            onImplicitWidthChanged: logo.drawnWidth = implicitWidth
            Component.onCompleted: logo.drawnWidth = implicitWidth

            Image {
                id: image
                anchors.fill: parent
                source: logo.asset
                asynchronous: logo.asynchronous
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: Image.AlignHCenter
                verticalAlignment: Image.AlignVCenter
                sourceSize.height: Math.ceil(logo.implicitHeight * Screen.devicePixelRatio)
                visible: false
            }
            ColorOverlay {
                anchors.fill: image
                source: image
                color: logo.tint
            }
        }
    }
}
