#pragma once

// The fade over a detail dialog's banner: clear at the top, the dialog's background at the
// foot (an ease-in curve of 33 stops, so the banner meets the background without a seam).

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class AmbientFadeOverlay : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The ambient colour; invalid: none.
    Q_PROPERTY(QColor ambient READ ambient WRITE setAmbient NOTIFY ambientChanged)

public:
    explicit AmbientFadeOverlay(QQuickItem *parent = nullptr);
    QColor ambient() const { return m_ambient; }
    void setAmbient(const QColor &ambient);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void ambientChanged();

private:
    QColor m_ambient;
};

} // namespace orvanel
