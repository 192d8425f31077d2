import QtQuick
import QtQuick.Controls
import Orvanel.Shared

// The top layer of the page stack: while the installed version is blocked, the opaque
// update-required page covers everything; otherwise nothing.
Item {
    id: gate

    property AppUpdateStatusSource source: null
    // "en", "fr" or "es".
    property string language: "en"

    readonly property bool blocked: updateModel.blocked
    readonly property alias gateModel: updateModel

    AppUpdateGateModel {
        id: updateModel
        source: gate.source
        language: gate.language
    }

    Loader {
        anchors.fill: parent
        active: updateModel.blocked
        sourceComponent: UpdateRequiredPage {
            gateModel: updateModel
        }
    }
}
