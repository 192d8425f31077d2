import QtQuick
import Orvanel.Shared

// The rounded-superellipse of its size as an antialiased image, opaque inside: a mask for an
// OpacityMask (an image is a texture already, so the mask costs no layer). Items of one size and
// radii share one texture. With `ring` above 0, only a stroke of that width along the outline.
Image {
    id: mask

    property real radius: AppTheme.borderRadius
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomRightRadius: radius
    property real bottomLeftRadius: radius
    property real ring: 0

    readonly property bool _even: topLeftRadius === radius && topRightRadius === radius
                                  && bottomRightRadius === radius && bottomLeftRadius === radius

    // The theme is read first: making it installs the image provider in this engine.
    source: AppTheme && width > 0 && height > 0
        ? "image://squircle/" + width + "/" + height + "/"
          + (_even ? radius : [topLeftRadius, topRightRadius, bottomRightRadius, bottomLeftRadius].join("/"))
          + (ring > 0 ? "/ring/" + ring : "")
        : ""
    sourceSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio), Math.ceil(height * Screen.devicePixelRatio))
    cache: true
}
