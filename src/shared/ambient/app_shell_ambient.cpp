/*
 * Decides which image the shell background follows, from two slots: the page's base source and the
 * hover source, which wins while it is set. Activations fill the hover slot after a delay through
 * _pendingSource and _activationTimer, and scheduleClear() empties it through _clearTimer. State
 * changes pass through publish(), which signals when the result differs from the last one.
 */
#include "app_shell_ambient.h"

#include "core/color/color_extractor.h"
#include "shared/widgets/cards/visual_effects.h"

namespace orvanel {

std::optional<QString> posterPaletteUrlForShell(const std::optional<QString> &url)
{
    const QString trimmed = url.value_or(QString()).trimmed();
    if (!trimmed.startsWith(u"http://") && !trimmed.startsWith(u"https://"))
        return std::nullopt;
    return ColorExtractor::normalizeUrl(trimmed);
}

std::optional<AppShellAmbientSource> _posterAmbientSource(const std::optional<QString> &url)
{
    const std::optional<QString> palette = posterPaletteUrlForShell(url);
    if (!palette)
        return std::nullopt;
    AppShellAmbientSource source;
    source.paletteUrl = *palette;
    return source;
}

std::optional<AppShellAmbientSource> _liveLogoAmbientSource(const std::optional<QString> &logoUrl, const QString &name)
{
    // A logo URL that is not http(s) still leaves the name to work with: the name " News 1 "
    // without a URL gives an empty paletteUrl and the logoName "News 1".
    const QString palette = posterPaletteUrlForShell(logoUrl).value_or(QString());
    const QString trimmed = name.trimmed();
    if (palette.isEmpty() && trimmed.isEmpty())
        return std::nullopt;
    AppShellAmbientSource source;
    source.paletteUrl = palette;
    source.isLiveLogo = true;
    if (!trimmed.isEmpty())
        source.logoName = trimmed;
    return source;
}

AppShellAmbientNotifier::AppShellAmbientNotifier(Clock &clock, std::function<bool()> effectsEnabled, QObject *parent)
    : QObject(parent), m_effectsEnabled(std::move(effectsEnabled)), _activationTimer(clock), _clearTimer(clock)
{
}

AppShellAmbientNotifier::~AppShellAmbientNotifier() = default;

AppShellAmbientNotifier &AppShellAmbientNotifier::instance()
{
    static AppShellAmbientNotifier notifier(Clock::system(), [] { return VisualEffects::instance().isEnabled(); });
    return notifier;
}

void AppShellAmbientNotifier::publish(const std::optional<AppShellAmbientSource> &state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT changed();
}

void AppShellAmbientNotifier::_syncState()
{
    publish(_hoverSource ? _hoverSource : _baseSource);
}

void AppShellAmbientNotifier::activateFromPoster(const std::optional<QString> &url, Millis activationDelay)
{
    _activateSource(_posterAmbientSource(url), activationDelay);
}

void AppShellAmbientNotifier::activateFromLiveLogo(
    const std::optional<QString> &logoUrl, const QString &name, Millis activationDelay)
{
    _activateSource(_liveLogoAmbientSource(logoUrl, name), activationDelay);
}

void AppShellAmbientNotifier::_activateSource(const std::optional<AppShellAmbientSource> &source, Millis delay)
{
    if (!m_effectsEnabled())
        return;
    // Stopping the clear lets the pointer move from one card to the next without the base source
    // showing in between.
    _clearTimer.stop();
    _pendingSource = source;
    _activationTimer.stop();
    // Tested after the pending activation is cancelled: with A shown, entering B and returning to
    // A within 70 ms drops B's timer and keeps A.
    if (source == _hoverSource)
        return; // already shown
    if (source && source->hasUsableInput()) {
        const AppShellAmbientSource wanted = *source;
        _activationTimer.start(delay, [this, wanted] {
            // Effects may have been switched off during the delay, so the switch is read again.
            if (!m_effectsEnabled() || _pendingSource != wanted)
                return;
            if (_hoverSource != wanted) {
                _hoverSource = wanted;
                _syncState();
            }
        });
        return;
    }
    // Nothing usable under the pointer: back to the resting source at once.
    _hoverSource.reset();
    _syncState();
}

void AppShellAmbientNotifier::scheduleClear(Millis delay)
{
    // An activation still waiting is dropped first, or it could fire after the pointer had left.
    // With effects off the state goes to none at once, while the base source stays stored.
    _activationTimer.stop();
    _pendingSource.reset();
    if (m_effectsEnabled()) {
        _clearTimer.start(delay, [this] {
            _hoverSource.reset();
            _syncState();
        });
        return;
    }
    _hoverSource.reset();
    publish(std::nullopt);
}

// Forgets the base source too, so the state stays none until a page sets a base or an item is
// activated.
void AppShellAmbientNotifier::clearNow()
{
    _activationTimer.stop();
    _clearTimer.stop();
    _pendingSource.reset();
    _baseSource.reset();
    _hoverSource.reset();
    publish(std::nullopt);
}

void AppShellAmbientNotifier::activateBaseFromPoster(const std::optional<QString> &url)
{
    // Stored even with effects off, so a later _syncState() can show it.
    _baseSource = _posterAmbientSource(url);
    if (m_effectsEnabled())
        _syncState();
    else
        publish(std::nullopt);
}

void AppShellAmbientNotifier::clearBase()
{
    // A hover source that is set remains the state; without one the state becomes none.
    _baseSource.reset();
    _syncState();
}

void activateShellAmbientFromPoster(const std::optional<QString> &url)
{
    AppShellAmbientNotifier::instance().activateFromPoster(url);
}

void activateShellAmbientFromLiveLogo(const std::optional<QString> &logoUrl, const QString &name)
{
    AppShellAmbientNotifier::instance().activateFromLiveLogo(logoUrl, name);
}

void scheduleShellAmbientClear()
{
    AppShellAmbientNotifier::instance().scheduleClear();
}

} // namespace orvanel
