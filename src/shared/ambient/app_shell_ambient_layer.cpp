/*
 * Paints the shell's diagonal background gradient and fades it towards the colour of the
 * notifier's current source. rebuild() reads the source, the theme and the effects switch;
 * _prepareColor() gets a colour from the cache, a channel name or a delayed load; _setColor()
 * stores it and retarget() starts the fade. The steps share m_source, m_color and m_loadToken, and
 * a loaded colour is dropped once its source or token is no longer current.
 */
#include "app_shell_ambient_layer.h"

#include "core/color/color_extractor.h"
#include "core/utils/async.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/cards/visual_effects.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>

namespace orvanel {

AppShellAmbientBackgroundLayer::AppShellAmbientBackgroundLayer(QQuickItem *parent)
    : QQuickPaintedItem(parent), m_prepareTimer(std::make_unique<ClockTimer>())
{
    m_light = AppTheme::isLight();
    m_target = _gradientFor(std::nullopt, m_light);
    m_shown = m_target;
    m_from = m_target;
    // The standard ease-in-out cubic (0.645, 0.045, 0.355, 1), not Qt's InOutCubic.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.645, 0.045), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    m_fade.setEasingCurve(curve);
    m_fade.setDuration(kFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double t = value.toDouble();
        for (size_t i = 0; i < m_shown.size(); ++i)
            m_shown[i] = lerpColor(m_from[i], m_target[i], t);
        update();
    });
    connect(&VisualEffects::instance(), &VisualEffects::enabledChanged, this, &AppShellAmbientBackgroundLayer::rebuild);
    connect(&AppTheme::instance(), &AppTheme::lightChanged, this, &AppShellAmbientBackgroundLayer::rebuild);
    setNotifier(nullptr);
}

AppShellAmbientBackgroundLayer::~AppShellAmbientBackgroundLayer() = default;

AppShellAmbientNotifier &AppShellAmbientBackgroundLayer::notifier() const
{
    return m_notifier ? *m_notifier : AppShellAmbientNotifier::instance();
}

void AppShellAmbientBackgroundLayer::setNotifier(AppShellAmbientNotifier *notifier)
{
    // Assigned first, because notifier() below falls back to the process's instance when this is
    // null. The old connection must go, or a replaced notifier would keep triggering rebuilds.
    m_notifier = notifier;
    disconnect(m_notifierConnection);
    m_notifierConnection
        = connect(&this->notifier(), &AppShellAmbientNotifier::changed, this, &AppShellAmbientBackgroundLayer::rebuild);
    rebuild();
}

void AppShellAmbientBackgroundLayer::setClock(Clock *clock)
{
    m_prepareTimer = std::make_unique<ClockTimer>(clock ? *clock : Clock::system());
}

void AppShellAmbientBackgroundLayer::rebuild()
{
    const bool light = AppTheme::isLight();
    std::optional<AppShellAmbientSource> source = notifier().state();
    // Effects off: the plain background at once, before the notifier is cleared.
    if (!VisualEffects::instance().isEnabled() || !source || !source->hasUsableInput())
        source.reset();
    const bool lightChanged = light != m_light;
    if (source == m_source && !lightChanged)
        return;
    // Must be set before _prepareColor(), which can reach retarget() and its use of m_light.
    m_light = light;
    if (source != m_source) {
        m_source = source;
        // Zero means no load is under way; one still running for the previous source finds its
        // token outdated and drops its result.
        m_loadToken = 0;
        _prepareColor();
    }
    if (lightChanged)
        retarget();
}

// Cases that need no load settle at once: no source gives no colour, a channel without a URL gets
// the colour of its name, and a cached colour is used directly. The rest wait kPrepareDelay, so a
// source replaced in that time starts no load here.
void AppShellAmbientBackgroundLayer::_prepareColor()
{
    m_prepareTimer->stop();
    if (!m_source) {
        m_loadToken = 0;
        _setColor(std::nullopt);
        return;
    }
    const AppShellAmbientSource source = *m_source;
    if (source.paletteUrl.trimmed().isEmpty()) {
        m_loadToken = 0;
        _setColor(_fallbackColorFor(source));
        return;
    }
    if (std::optional<QColor> cached = _peekColor(source)) {
        m_loadToken = 0;
        _setColor(cached);
        return;
    }
    if (source.isLiveLogo)
        ColorExtractor::prioritizeLiveLogo(source.paletteUrl);
    else
        ColorExtractor::prioritize(source.paletteUrl);
    // The colour on screen stays meanwhile.
    m_prepareTimer->start(kPrepareDelay, [this, source] {
        if (m_source != source)
            return;
        if (std::optional<QColor> cached = _peekColor(source))
            _setColor(cached);
        else
            _loadColor(source);
    });
}

void AppShellAmbientBackgroundLayer::_loadColor(const AppShellAmbientSource &source)
{
    if (source.paletteUrl.isEmpty()) {
        _setColor(_fallbackColorFor(source));
        return;
    }
    if (m_loadToken != 0)
        return;
    // Each load gets a new number: if load 4 is running when the source changes and load 5 starts,
    // 4 no longer matches m_loadToken and ends without touching the colour.
    const quint64 token = ++m_loadCounter;
    m_loadToken = token;
    QPointer<AppShellAmbientBackgroundLayer> self(this);
    // The coroutine can outlive this call, so it takes what it needs as parameters, which are
    // copied into its frame; captures would live in the local lambda object and dangle once this
    // function returns.
    auto load = [](QPointer<AppShellAmbientBackgroundLayer> self, AppShellAmbientSource source,
                    quint64 token) -> QCoro::Task<> {
        std::optional<QColor> color;
        try {
            if (source.isLiveLogo) {
                auto task = ColorExtractor::fromLiveLogoUrl(source.paletteUrl);
                color = co_await std::move(task);
            } else {
                auto task = ColorExtractor::fromUrl(source.paletteUrl);
                color = co_await std::move(task);
            }
        } catch (...) {
            // A failed load counts as no colour: a named channel then gets its fallback colour, a
            // poster the plain background.
            color.reset();
        }
        if (!self || self->m_loadToken != token)
            co_return;
        if (self->m_source == source)
            self->_setColor(color ? color : _fallbackColorFor(source));
        self->m_loadToken = 0;
    };
    runDetached(load(self, source, token), QStringLiteral("shell ambient colour"));
}

std::optional<QColor> AppShellAmbientBackgroundLayer::_peekColor(const AppShellAmbientSource &source)
{
    if (source.paletteUrl.trimmed().isEmpty())
        return std::nullopt;
    return source.isLiveLogo ? ColorExtractor::peekLiveLogo(source.paletteUrl)
                             : ColorExtractor::peek(source.paletteUrl);
}

std::optional<QColor> AppShellAmbientBackgroundLayer::_fallbackColorFor(const AppShellAmbientSource &source)
{
    if (source.isLiveLogo && source.logoName && !source.logoName->trimmed().isEmpty())
        return ColorExtractor::liveLogoFallbackColor(*source.logoName);
    return std::nullopt;
}

void AppShellAmbientBackgroundLayer::_setColor(const std::optional<QColor> &color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT ambientColorChanged();
    retarget();
}

void AppShellAmbientBackgroundLayer::retarget()
{
    const Stops target = _gradientFor(m_color, m_light);
    if (target == m_target)
        return;
    // Starting from m_shown, which may be halfway through the previous fade, avoids a jump. An
    // equal target has already returned above, so a running fade towards it goes on.
    m_fade.stop();
    m_from = m_shown;
    m_target = target;
    m_fade.start();
}

AppShellAmbientBackgroundLayer::Stops AppShellAmbientBackgroundLayer::_gradientFor(
    const std::optional<QColor> &color, bool light)
{
    const QColor base = QColor::fromRgba(light ? 0xFFF5F6F8 : 0xFF0A0A0A);
    if (!color)
        return {base, base, base};
    const QColor wash = ColorExtractor::shellAmbientWash(*color);
    // The alphas set how strongly the wash tints the opaque base: in the dark theme a wash channel
    // of 200 over 10 gives about 97 at the first stop (0.46 × 200 + 0.54 × 10) and about 56 at the
    // second.
    QColor strong = wash, soft = wash;
    strong.setAlphaF(light ? 0.2f : 0.46f);
    soft.setAlphaF(light ? 0.1f : 0.24f);
    return {compositeOver(strong, base), compositeOver(soft, base), base};
}

void AppShellAmbientBackgroundLayer::paint(QPainter *painter)
{
    // Runs from the top left to the bottom right corner, where the target's last stop is the plain
    // base, so the tint has faded out there.
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, m_shown[0]);
    gradient.setColorAt(0.48, m_shown[1]);
    gradient.setColorAt(1, m_shown[2]);
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}

} // namespace orvanel
