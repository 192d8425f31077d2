import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Orvanel.Shared

// The column of status pills at the bottom right of the shell: the background refresh, the
// provider's reachability and a published update.
Column {
    id: pills

    property TopNavShellServices services: null
    property real windowWidth: 1280
    // The blur the pills' frost copies from (the shell's band behind them).
    property Item frostedBackdrop: null
    readonly property alias model: model

    spacing: 0

    ShellStatusPillsModel {
        id: model
        objectName: "statusPillsModel"
        services: pills.services
        windowWidth: pills.windowWidth
        language: AppL10n.localeName
    }

    ShellStatusPillTransition {
        objectName: "refreshPillHost"
        anchors.right: parent.right
        key: model.refreshKey
        componentFor: function(key) { return key === "refresh-idle" ? null : refreshPill }
    }
    ShellStatusPillTransition {
        objectName: "healthPillHost"
        anchors.right: parent.right
        key: model.healthKey
        componentFor: function(key) { return key === "health-idle" ? null : healthPill }
    }
    ShellStatusPillTransition {
        objectName: "updatePillHost"
        anchors.right: parent.right
        key: model.updateKey
        componentFor: function(key) { return key === "app-update-idle" ? null : updatePill }
    }

    Component {
        id: healthPill
        Item {
            implicitWidth: bubble.width
            implicitHeight: bubble.height + 8
            ShellStatusBubble {
                id: bubble
                y: 8
                readonly property bool back: model.healthKey === "health-back"
                icon: back ? "check_circle" : "cloud_off"
                tint: back ? "#4CAF50" : "#FF5252"
                title: model.healthTitle
                subtitle: model.healthSubtitle
                widthLimit: model.bubbleWidthLimit
                tapAction: model.healthKey === "health-outage-badge" ? null : function() { model.hideHealthNotice() }
            }
        }
    }

    Component {
        id: updatePill
        Item {
            implicitWidth: bubble.width
            implicitHeight: bubble.height + 8
            ShellStatusBubble {
                id: bubble
                y: 8
                icon: "system_update_alt"
                tint: AppTheme.accent
                title: model.updateTitle
                subtitle: model.updateSubtitle
                widthLimit: model.bubbleWidthLimit
                tapAction: function() { model.openDownloadPage() }
            }
        }
    }

    Component {
        id: refreshPill
        Item {
            objectName: "refreshPill"
            implicitWidth: 290
            implicitHeight: frame.height + 8
            Item {
                id: frame
                y: 8
                width: 290
                height: Math.max(46, content.implicitHeight + 20)
                Behavior on height { NumberAnimation { duration: 180 } }

                // The bubbles' shadow and frosted backdrop: without them the chrome fill alone
                // let the page under the pill show through.
                RectangularGlow {
                    anchors.fill: parent
                    anchors.topMargin: 12
                    glowRadius: 11
                    spread: 0
                    cornerRadius: height / 2 + glowRadius
                    color: AppTheme.shadow(0.24)
                }
                Rectangle {
                    id: refreshMask
                    anchors.fill: parent
                    radius: height / 2
                    visible: false
                }
                SquircleShape {
                    objectName: "refreshPillBase"
                    anchors.fill: parent
                    radius: height / 2
                    visible: !refreshBlur.blurs
                    color: AppTheme.background
                }
                TvAwareBackdropBlur {
                    id: refreshBlur
                    objectName: "refreshPillBlur"
                    anchors.fill: parent
                    layer.enabled: blurs
                    layer.effect: OpacityMask {
                        maskSource: refreshMask
                    }
                }
                SquircleShape {
                    anchors.fill: parent
                    radius: height / 2
                    color: AppTheme.chromeSurface(0.82, 0.46)
                    borderColor: AppTheme.monoOverlay(0.12)
                    borderWidth: 1
                }
                // A click on the pill stays on it.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                }
                Row {
                    id: content
                    x: 14
                    width: parent.width - 14 - 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 10

                    Item {
                        width: 22
                        height: 22
                        anchors.verticalCenter: parent.verticalCenter
                        ProgressRing {
                            anchors.fill: parent
                            visible: model.refreshPhase === "refreshing"
                            value: model.refreshProgress
                            color: AppTheme.accent
                            trackColor: AppTheme.monoOverlay(0.11)
                        }
                        MaterialIcon {
                            anchors.centerIn: parent
                            visible: model.refreshPhase !== "refreshing"
                            name: model.refreshPhase === "failed" ? "error_outline" : "check"
                            size: 20
                            color: model.refreshPhase === "failed" ? "#FF5252" : AppTheme.accent
                        }
                    }
                    Column {
                        width: content.width - 22 - 10 - (cancel.visible ? cancel.width + 6 : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text {
                            width: parent.width
                            text: model.refreshTitle
                            color: AppTheme.text
                            font.family: AppTheme.fontFamily
                            font.weight: Font.DemiBold
                            font.pixelSize: 12
                            lineHeight: 1.15
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Text {
                            visible: text.length > 0
                            width: parent.width
                            text: model.refreshSubtitle
                            color: AppTheme.textMuted
                            font.family: AppTheme.fontFamily
                            font.weight: Font.Medium
                            font.pixelSize: 11
                            lineHeight: 1.15
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Item {
                        id: cancel
                        objectName: "cancelRefresh"
                        visible: model.refreshPhase === "refreshing"
                        width: 26
                        height: 26
                        anchors.verticalCenter: parent.verticalCenter
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 16
                            color: AppTheme.textMuted
                        }
                        MouseArea {
                            id: cancelMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: model.cancelRefresh()
                        }
                        ToolTip.visible: cancelMouse.containsMouse
                        ToolTip.text: qsTr("Cancel refresh")
                        ToolTip.delay: 500
                    }
                }
            }
        }
    }
}
