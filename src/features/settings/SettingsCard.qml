import QtQuick
import QtQuick.Shapes as Shapes
import Orvanel.Shared

// A settings card: a rounded surface with a faint diagonal gradient, a hairline border and a
// soft shadow; its content is laid out in a column as wide as the card.
Item {
    id: card

    default property alias content: body.data
    property alias spacing: body.spacing

    implicitHeight: body.implicitHeight

    SquircleDecoration {
        anchors.fill: parent
        radius: AppTheme.borderRadius
        borderColor: AppTheme.monoOverlay(0.10)
        borderWidth: 1
        // Diagonal, from the top left to the bottom right.
        gradient: Shapes.LinearGradient {
            x1: 0; y1: 0
            x2: card.width; y2: card.height
            GradientStop { position: 0; color: AppTheme.monoOverlay(0.07) }
            GradientStop { position: 1; color: AppTheme.monoOverlay(0.028) }
        }
        shadows: [{ color: AppTheme.shadow(0.18), offsetX: 0, offsetY: 14, blurRadius: 24 }]
    }

    Column {
        id: body
        width: card.width
    }
}
