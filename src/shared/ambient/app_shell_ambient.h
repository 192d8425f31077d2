#pragma once

// Which image the shell's background follows: the page's resting source (the hero slide) and,
// for a moment, the poster or channel logo under the pointer. An item becomes the source after
// 70 ms under the pointer and stops being it 170 ms after the pointer leaves, so sweeping across
// a rail neither flickers nor decodes the items passed over. Activations are ignored while
// visual effects are off.

#include "core/utils/clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace orvanel {

struct AppShellAmbientSource {
    QString paletteUrl; // normalised http(s) URL, or empty for a channel known only by its name
    bool isLiveLogo = false;
    std::optional<QString> logoName; // trimmed; none for posters and blank names

    bool hasUsableInput() const { return !paletteUrl.isEmpty() || (logoName && !logoName->trimmed().isEmpty()); }
    bool operator==(const AppShellAmbientSource &o) const
    {
        return paletteUrl == o.paletteUrl && isLiveLogo == o.isLiveLogo && logoName == o.logoName;
    }
};

// The URL trimmed and normalised when it is http(s); otherwise none.
std::optional<QString> posterPaletteUrlForShell(const std::optional<QString> &url);
std::optional<AppShellAmbientSource> _posterAmbientSource(const std::optional<QString> &url);
std::optional<AppShellAmbientSource> _liveLogoAmbientSource(const std::optional<QString> &logoUrl, const QString &name);

class AppShellAmbientNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kActivationDelay {70};
    static constexpr Millis kClearDelay {170};

    // `effectsEnabled` says whether visual effects are on (the app: the visual effects switch).
    AppShellAmbientNotifier(Clock &clock, std::function<bool()> effectsEnabled, QObject *parent = nullptr);
    ~AppShellAmbientNotifier() override;

    // The process's notifier, on the system clock and the visual effects switch.
    static AppShellAmbientNotifier &instance();

    const std::optional<AppShellAmbientSource> &state() const { return m_state; }

    void activateFromPoster(const std::optional<QString> &url, Millis activationDelay = kActivationDelay);
    void activateFromLiveLogo(
        const std::optional<QString> &logoUrl, const QString &name, Millis activationDelay = kActivationDelay);
    void scheduleClear(Millis delay = kClearDelay);
    void clearNow();
    void activateBaseFromPoster(const std::optional<QString> &url);
    void clearBase();

Q_SIGNALS:
    void changed();

private:
    void _activateSource(const std::optional<AppShellAmbientSource> &source, Millis delay);
    void _syncState();
    void publish(const std::optional<AppShellAmbientSource> &state);

    std::function<bool()> m_effectsEnabled;
    std::optional<AppShellAmbientSource> m_state;
    std::optional<AppShellAmbientSource> _baseSource;
    std::optional<AppShellAmbientSource> _hoverSource;
    std::optional<AppShellAmbientSource> _pendingSource;
    ClockTimer _activationTimer;
    ClockTimer _clearTimer;
};

// What the screens call (the movie, series and live tabs' hooks).
void activateShellAmbientFromPoster(const std::optional<QString> &url);
void activateShellAmbientFromLiveLogo(const std::optional<QString> &logoUrl, const QString &name);
void scheduleShellAmbientClear();

} // namespace orvanel
