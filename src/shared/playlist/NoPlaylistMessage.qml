import QtQuick
import Orvanel.Shared

// What a catalog tab shows for a profile without a playlist: that it has none, and a button
// that opens the playlist dialog for the open profile.
AppStatusMessage {
    id: message

    // function(): opens the playlist dialog.
    property var openDialog: null

    objectName: "noPlaylistMessage"
    icon: "playlist_add"
    title: qsTr("No playlist yet")
    message: qsTr("Add your IPTV provider's account or an M3U link to this profile to watch live TV, movies and series.")
    actionLabel: qsTr("Add a playlist")
    actionIcon: "add"
    action: message.openDialog
}
