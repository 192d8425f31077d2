import QtQuick
import QtQuick.Controls
import Orvanel.Shared

Window {
    id: window
    width: 1100; height: 760; visible: true
    color: AppTheme.background
    property var chosen: []
    property AppUpdateStatusSource updateSource: null

    Item {
        id: backdrop
        anchors.fill: parent
        Rectangle { anchors.fill: parent; color: "#203040" }
    }

    Flow {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        GlassPill { objectName: "pill"; label: "Movies" }
        GlassPill { objectName: "selectedPill"; label: "Series"; selected: true }
        GlassPill { objectName: "iconPill"; label: "Favourites"; svgIcon: "qrc:/orvanel/assets/branding/orvanel-tv-icon.svg" }
        GlassIconButton { objectName: "iconButton"; icon: "settings"; backdrop: backdrop }
        GlassIconButton { icon: "close"; backgroundColor: "#803050" }
        GlassCard {
            objectName: "card"; width: 160; height: 100; restingShadow: true; clipChild: true
            Rectangle { anchors.fill: parent; color: "#445566" }
            MediaArtworkGlow {
                objectName: "glow"; anchors.fill: parent; anchors.margins: 10
                imageUrl: "http://127.0.0.1:9/poster.jpg"; isLiveLogo: true; fallbackName: "News"
                AppArtworkFallback { anchors.fill: parent; icon: "live_tv"; label: "Logo unavailable"; showLabel: true }
            }
        }
        FocusableCard {
            width: 120; height: 80; hoverScale: 1.03; tapAction: function() {}
            Rectangle { anchors.fill: parent; color: "#556677" }
        }
        GlassDropdown {
            objectName: "inertDropdown"; width: 220
            value: 1
            options: [ GlassDropdownOption { value: 1; label: "One" }, GlassDropdownOption { value: 2; label: "Two" } ]
        }
        GlassDropdown {
            objectName: "dropdown"; width: 220
            value: 1
            changeAction: function(v) { window.chosen = window.chosen.concat([v]) }
            options: [ GlassDropdownOption { value: 1; label: "One" }, GlassDropdownOption { value: 2; label: "Two" } ]
        }
        AppStatusMessage { width: 420; icon: "cloud_off"; title: "Nothing here"; message: "   "; actionLabel: "Retry" }
        AppStatusMessage {
            objectName: "statusWithAction"; width: 300; compact: true; icon: "search_off"; title: "No results"
            message: "Try another word"; actionLabel: "Retry"; action: function() {}
        }
        AppInlineStatus { icon: "error_outline"; text: "Categories unavailable" }
        AppArtworkFallback { width: 40; height: 30; icon: "movie"; label: "Poster unavailable"; showLabel: true }
        ProfileAvatarContent { objectName: "avatarPicture"; width: 64; height: 64; avatarId: " a07 " }
        ProfileAvatarContent { objectName: "avatarGlyph"; width: 64; height: 64; avatarId: "a13" }
        ProfileAvatarContent { objectName: "avatarIcon"; width: 64; height: 64; avatarId: "" }
        TvFocusHighlight { Rectangle { width: 30; height: 30; color: "orange" } }
        TvFocusGridBoundary { GridView { width: 100; height: 60; model: 4; delegate: TvGridFocusItemHolder { } } }
        TvDpadNavEscape { Rectangle { width: 20; height: 20 } }
        CatalogPillsFocusScope { width: 10; height: 10 }
        TvGatedTextField { objectName: "field"; width: 200; placeholderText: "Search" }
        TvGatedTextFormField {
            objectName: "formField"; width: 200; obscureText: true
            validator: function(text) { return text.length < 3 ? "Too short" : null }
        }
        BetaBadge { objectName: "beta"; source: window.updateSource }
    }

    AppSnackBar { objectName: "snacks" }
    AppUpdateGate { objectName: "gate"; anchors.fill: parent; source: window.updateSource; language: "fr" }
}
