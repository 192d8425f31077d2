#pragma once

// The background under every page of the shell: a diagonal gradient washed with the colour of
// the image the ambient notifier follows, fading between colours over 520 ms. A new source keeps
// the old colour on screen until its own is known: at once from the caches, else 160 ms later
// from the caches or after a decode started then (with priority), and only while that source is
// still current. A channel without a usable logo colour shows its name's colour.

#include "core/utils/clock.h"
#include "shared/ambient/app_shell_ambient.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>

namespace orvanel {

class AppShellAmbientBackgroundLayer : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The colour shown (invalid: the plain background), for tests and the demo.
    Q_PROPERTY(QColor ambientColor READ ambientColor NOTIFY ambientColorChanged)

public:
    static constexpr Millis kPrepareDelay {160};
    static constexpr int kFadeMs = 520;
    using Stops = std::array<QColor, 3>; // at 0, 0.48 and 1, from the top-left corner

    explicit AppShellAmbientBackgroundLayer(QQuickItem *parent = nullptr);
    ~AppShellAmbientBackgroundLayer() override;

    QColor ambientColor() const { return m_color.value_or(QColor()); }
    const Stops &targetStops() const { return m_target; }
    static Stops _gradientFor(const std::optional<QColor> &color, bool light);

    void paint(QPainter *painter) override;

    // Tests: the notifier followed and the clock of the 160 ms delay.
    void setNotifier(AppShellAmbientNotifier *notifier);
    void setClock(Clock *clock);

Q_SIGNALS:
    void ambientColorChanged();

private:
    AppShellAmbientNotifier &notifier() const;
    void rebuild();
    void _prepareColor();
    void _loadColor(const AppShellAmbientSource &source);
    void _setColor(const std::optional<QColor> &color);
    void retarget();
    static std::optional<QColor> _peekColor(const AppShellAmbientSource &source);
    static std::optional<QColor> _fallbackColorFor(const AppShellAmbientSource &source);

    QPointer<AppShellAmbientNotifier> m_notifier;
    QMetaObject::Connection m_notifierConnection;
    std::optional<AppShellAmbientSource> m_source;
    bool m_light = false;
    std::optional<QColor> m_color;
    quint64 m_loadToken = 0; // the request in progress; 0: none
    quint64 m_loadCounter = 0;
    std::unique_ptr<ClockTimer> m_prepareTimer;
    Stops m_from;
    Stops m_shown;
    Stops m_target;
    QVariantAnimation m_fade;
};

} // namespace orvanel
