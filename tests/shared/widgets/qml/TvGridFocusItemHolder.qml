import QtQuick
import Orvanel.Shared
TvGridFocusItem { width: 40; height: 20; Rectangle { anchors.fill: parent; color: "teal" } }
