#pragma once

// The state of the glow around a poster or channel logo: while the enclosing card is hovered
// it lights in the artwork's own colour. Colours are prefetched when the glow is shown; a
// hovered card asks for priority and, after 160 ms without a cached colour (so cards merely
// crossed by the pointer cost nothing), starts a low-cost extraction.

#include "core/utils/clock.h"
#include "shared/widgets/artwork_color_extractor.h"

#include <QColor>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

class MediaArtworkGlowState : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imageUrl READ imageUrl WRITE setImageUrl NOTIFY imageUrlChanged)
    Q_PROPERTY(bool isLiveLogo READ isLiveLogo WRITE setLiveLogo NOTIFY isLiveLogoChanged)
    Q_PROPERTY(QString fallbackName READ fallbackName WRITE setFallbackName NOTIFY fallbackNameChanged)
    // The enclosing card is hovered.
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeChanged)
    // The glow is on screen; results and timers are dropped while it is not.
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    // The two shadows: transparent while inactive or while no colour is known.
    Q_PROPERTY(QColor nearShadowColor READ nearShadowColor NOTIFY glowChanged)
    Q_PROPERTY(QColor farShadowColor READ farShadowColor NOTIFY glowChanged)

public:
    static constexpr Millis kLowCostDelay {160};

    explicit MediaArtworkGlowState(QQuickItem *parent = nullptr);

    QString imageUrl() const { return m_imageUrl; }
    void setImageUrl(const QString &url);
    bool isLiveLogo() const { return m_liveLogo; }
    void setLiveLogo(bool liveLogo);
    QString fallbackName() const { return m_fallbackName; }
    void setFallbackName(const QString &name);
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool isShown() const { return m_shown; }
    void setShown(bool shown);

    const std::optional<QColor> &glowColor() const { return m_glowColor; }
    bool isLoadPending() const { return m_pendingLoad != 0; }
    QColor nearShadowColor() const { return shadowColor(0.54); }
    QColor farShadowColor() const { return shadowColor(0.24); }

    // Tests: the extractor, the clock of the delay and the frame clock of the prefetch.
    void setExtractor(ArtworkColorExtractor *extractor) { m_extractor = extractor; }
    void setClock(Clock *clock);
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

Q_SIGNALS:
    void imageUrlChanged();
    void isLiveLogoChanged();
    void fallbackNameChanged();
    void activeChanged();
    void shownChanged();
    void glowChanged();

protected:
    void componentComplete() override;

private:
    ArtworkColorExtractor &extractor() const;
    FrameClock &frameClock() const;
    QString usableUrl() const;
    void schedulePrefetch();
    void prepareGlowColor();
    void onDelayElapsed();
    void loadGlowColor();
    std::optional<QColor> fallbackColor();
    void setGlowColor(std::optional<QColor> color);
    QColor shadowColor(double alpha) const;
    static QCoro::Task<> runLoad(QPointer<MediaArtworkGlowState> self, quint64 load, QString url, bool liveLogo,
        ArtworkColorExtractor *extractor);

    QString m_imageUrl;
    bool m_liveLogo = false;
    QString m_fallbackName;
    bool m_active = false;
    bool m_shown = true;
    std::optional<QColor> m_glowColor;
    quint64 m_pendingLoad = 0; // 0: none
    quint64 m_loadCounter = 0;
    ArtworkColorExtractor *m_extractor = nullptr;
    FrameClock *m_frameClock = nullptr;
    std::unique_ptr<ClockTimer> m_retryTimer;
};

} // namespace orvanel
