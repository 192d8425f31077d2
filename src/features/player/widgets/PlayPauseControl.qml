import QtQuick
import Orvanel.Features.Player

// The play/pause button: follows the engine's playing flag (a new engine is followed from its
// own current value) unless an override is given, as while a cast plays.
PlayerIconButton {
    id: control

    property PlaybackEngine engine: null
    property bool hasPlayingOverride: false
    property bool playingOverride: false
    readonly property bool playing: hasPlayingOverride ? playingOverride : watch.playing

    objectName: "playPauseControl"
    size: 20
    icon: playing ? "pause" : "play_arrow"
    svgAsset: playing ? "assets/icons/player/player_pause.svg" : "assets/icons/player/player_play.svg"

    PlayerEngineWatch {
        id: watch
        engine: control.engine
    }
}
