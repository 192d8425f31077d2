#pragma once

// The detail dialogs' tones from the ambient colour of their palette image: the fixed dark
// tones until the colour arrives (or when the image yields none), then the derived ones.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

class AmbientTones : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    // Invalid while no colour is known.
    Q_PROPERTY(QColor color READ color NOTIFY tonesChanged)
    Q_PROPERTY(QColor scaffoldColor READ scaffoldColor NOTIFY tonesChanged)
    Q_PROPERTY(QColor playFill READ playFill NOTIFY tonesChanged)
    Q_PROPERTY(QColor playForeground READ playForeground NOTIFY tonesChanged)

public:
    explicit AmbientTones(QObject *parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QColor color() const { return m_color.value_or(QColor()); }
    QColor scaffoldColor() const;
    QColor playFill() const;
    QColor playForeground() const;

Q_SIGNALS:
    void urlChanged();
    void tonesChanged();

private:
    void refresh();

    QString m_url;
    std::optional<QColor> m_color;
};

} // namespace orvanel
