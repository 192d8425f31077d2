import QtQuick

// The focus group around a tray or the next-up prompt; on the desktop it shows its child as
// it is, inside its own focus scope.
FocusScope {
    id: group

    property string groupKey
}
