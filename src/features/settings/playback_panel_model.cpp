/*
 * Presents the playback preferences as label lists with a selected index and writes the user's
 * choice back. Getters read the notifiers of the current Scope directly, with fixed defaults while
 * no services are set. A choice travels from choose() to the setter of one notifier; the model
 * stores nothing itself, and QML reads the values again when a notifier signals a change. Labels,
 * indexes and value tables are tied together by position only, so they must be changed together.
 */
#include "playback_panel_model.h"

#include "core/models/credential_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/utils/async.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"

namespace orvanel {

namespace {

// The positions in these four lists are the indexes QML sends and receives. Each must keep the
// order of its label function: index 1 is medium here and "Medium" in subtitleSizeLabels().
const QList<SubtitleSize> kSizes {SubtitleSize::small, SubtitleSize::medium, SubtitleSize::large};
const QList<CatalogAudioPreference> kAudio {CatalogAudioPreference::automatic, CatalogAudioPreference::originalLanguage,
    CatalogAudioPreference::profileLanguage, CatalogAudioPreference::dubbedIfAvailable};
const QList<CatalogSubtitlePreference> kSubtitles {CatalogSubtitlePreference::none,
    CatalogSubtitlePreference::profileLanguage, CatalogSubtitlePreference::english,
    CatalogSubtitlePreference::automatic};
const QList<CatalogQualityPreference> kQuality {CatalogQualityPreference::automatic, CatalogQualityPreference::best,
    CatalogQualityPreference::hdMax, CatalogQualityPreference::dataSaver};

// Covers a stored value that the panel doesn't offer: a buffer of 40 is not in the list, indexOf
// gives -1, and the fallback 2 selects 48. Only the display falls back; the stored value is not
// changed.
template<typename T> int indexOr(const QList<T> &list, const T &value, int fallback)
{
    const qsizetype i = list.indexOf(value);
    return i < 0 ? fallback : static_cast<int>(i);
}

} // namespace

// Used for the labels, the selected index and the write in _choose, so a new size added here
// appears in all three. Check the fallback index in bufferIndex() when inserting before 48.
const QList<int> &PlaybackPanelModel::bufferChoices()
{
    static const QList<int> list {16, 32, 48, 64, 96};
    return list;
}

const QList<int> &PlaybackPanelModel::skipChoices()
{
    static const QList<int> list {10, 30, 60};
    return list;
}

PlaybackPanelModel::PlaybackPanelModel(QObject *parent) : QObject(parent)
{
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this, &PlaybackPanelModel::changed);
}

// The old connections are removed before the new ones are made, so a replaced Scope can no longer
// trigger refreshes. Passing null leaves the panel on its defaults.
void PlaybackPanelModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services) {
        Scope &scope = services->scope();
        // These share the StateNotifier base and its signal, so one loop connects them. The
        // credential notifier declares its own changed signal and is connected separately.
        const QList<StateNotifier *> notifiers {epgVisibleForLiveProvider(scope), defaultLiveStreamExtProvider(scope),
            playbackBufferMbProvider(scope), skipDurationSecondsProvider(scope), subtitleSizeProvider(scope),
            catalogProfilePreferencesProvider(scope)};
        for (StateNotifier *notifier : notifiers)
            m_connections << connect(notifier, &StateNotifier::changed, this, &PlaybackPanelModel::changed);
        // epgInteractive() depends on the credential, so the switch must be refreshed when that
        // changes.
        m_connections << connect(
            credentialProvider(scope), &CredentialNotifier::changed, this, &PlaybackPanelModel::changed);
    }
    Q_EMIT changed();
}

// Tells whether the switch may be used, not whether it is on; _choose checks it again before
// writing.
bool PlaybackPanelModel::epgInteractive() const
{
    return m_services && credentialProvider(m_services->scope())->hasCredential();
}

bool PlaybackPanelModel::epgVisible() const
{
    return m_services ? epgVisibleForLiveProvider(m_services->scope())->state() : true;
}

// Returns the extension itself and not an index, unlike the other choices, while _choose expects 0
// for "ts" and 1 for "m3u8".
QString PlaybackPanelModel::liveFormat() const
{
    return m_services ? defaultLiveStreamExtProvider(m_services->scope())->state() : QStringLiteral("ts");
}

QStringList PlaybackPanelModel::bufferLabels() const
{
    // Megabytes are "Mo" in French.
    const QString unit = AppLocalizations::of()->localeName() == u"fr" ? QStringLiteral(" Mo") : QStringLiteral(" MB");
    QStringList labels;
    for (int mb : bufferChoices())
        labels << QString::number(mb) + unit;
    return labels;
}

// Without services 48 is looked up like a stored value and gives index 2, the same as the
// fallback.
int PlaybackPanelModel::bufferIndex() const
{
    const int value = m_services ? playbackBufferMbProvider(m_services->scope())->state() : 48;
    return indexOr(bufferChoices(), value, 2);
}

QStringList PlaybackPanelModel::skipLabels() const
{
    QStringList labels;
    for (int s : skipChoices())
        labels << QString::number(s) + QStringLiteral(" s");
    return labels;
}

// A duration outside the list shows as the first entry, 10 s.
int PlaybackPanelModel::skipIndex() const
{
    const int value = m_services ? skipDurationSecondsProvider(m_services->scope())->state() : 10;
    return indexOr(skipChoices(), value, 0);
}

QStringList PlaybackPanelModel::subtitleSizeLabels() const
{
    return {tr("Small"), tr("Medium"), tr("Large")};
}

// Medium is selected both without services and for a size missing from kSizes.
int PlaybackPanelModel::subtitleSizeIndex() const
{
    return m_services ? indexOr(kSizes, subtitleSizeProvider(m_services->scope())->state(), 1) : 1;
}

QStringList PlaybackPanelModel::audioLabels() const
{
    return {tr("Automatic"), tr("Original language"), tr("Profile language"), tr("Dubbed if available")};
}

int PlaybackPanelModel::audioIndex() const
{
    return m_services
        ? indexOr(kAudio, catalogProfilePreferencesProvider(m_services->scope())->state().audioPreference, 0)
        : 0;
}

QStringList PlaybackPanelModel::subtitlePreferenceLabels() const
{
    return {tr("None"), tr("Profile language"), tr("English"), tr("Automatic")};
}

// The default is 3, not 0 as for audio and quality, because automatic comes last in kSubtitles.
int PlaybackPanelModel::subtitlePreferenceIndex() const
{
    return m_services
        ? indexOr(kSubtitles, catalogProfilePreferencesProvider(m_services->scope())->state().subtitlePreference, 3)
        : 3;
}

QStringList PlaybackPanelModel::qualityLabels() const
{
    return {QStringLiteral("Auto"), tr("Best quality"), tr("HD max"), tr("Data saver")};
}

int PlaybackPanelModel::qualityIndex() const
{
    return m_services
        ? indexOr(kQuality, catalogProfilePreferencesProvider(m_services->scope())->state().qualityPreference, 0)
        : 0;
}

void PlaybackPanelModel::choose(Control control, int value)
{
    runDetached(_choose(control, value), QStringLiteral("settings_playback"));
}

// The meaning of value depends on the control: on or off for Epg, otherwise a position in the
// matching list. Nothing is written without services or for a position outside the list. The Scope
// is used only up to the co_await of the chosen case, so it needs no guard afterwards.
QCoro::Task<> PlaybackPanelModel::_choose(Control control, int value)
{
    if (!m_services)
        co_return;
    Scope &scope = m_services->scope();
    // QML may send -1 when nothing is selected; this keeps such a value away from at(), which
    // requires a valid index.
    const auto within = [value](qsizetype size) { return value >= 0 && value < size; };
    switch (control) {
    case Control::Epg:
        // Any value other than 0 means on, so no range check is needed here. Without a credential
        // the request is dropped.
        if (epgInteractive())
            co_await epgVisibleForLiveProvider(scope)->setEnabled(value != 0);
        break;
    case Control::LiveFormat:
        // The two formats have no table, so the bound is written out: 0 gives "ts", 1 gives
        // "m3u8", and 2 is ignored.
        if (within(2)) {
            const QString extension = value == 1 ? QStringLiteral("m3u8") : QStringLiteral("ts");
            co_await defaultLiveStreamExtProvider(scope)->setExtension(extension);
        }
        break;
    case Control::Buffer:
        if (within(bufferChoices().size()))
            co_await playbackBufferMbProvider(scope)->setMegabytes(bufferChoices().at(value));
        break;
    case Control::Skip:
        if (within(skipChoices().size()))
            co_await skipDurationSecondsProvider(scope)->setSeconds(skipChoices().at(value));
        break;
    case Control::SubtitleSize:
        if (within(kSizes.size()))
            co_await subtitleSizeProvider(scope)->setSize(kSizes.at(value));
        break;
    case Control::Audio:
        // Audio, subtitle and quality choices are parts of one notifier's state, each with its own
        // setter, so only the chosen part is passed on.
        if (within(kAudio.size()))
            co_await catalogProfilePreferencesProvider(scope)->setAudioPreference(kAudio.at(value));
        break;
    case Control::SubtitlePreference:
        if (within(kSubtitles.size()))
            co_await catalogProfilePreferencesProvider(scope)->setSubtitlePreference(kSubtitles.at(value));
        break;
    case Control::Quality:
        if (within(kQuality.size()))
            co_await catalogProfilePreferencesProvider(scope)->setQualityPreference(kQuality.at(value));
        break;
    }
}

} // namespace orvanel
