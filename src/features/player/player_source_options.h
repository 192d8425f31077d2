#pragma once

// The alternative sources of the title that plays: the variants of a live channel, of a movie
// or of a series, ranked best first and labelled with quality and languages. The lists are
// filled in the background once the first source shows a picture or plays, so an open never
// waits for them; a fill whose title is no longer shown publishes nothing.

#include "core/catalog/grouping/variant_signals.h"
#include "core/models/movie.h"
#include "core/models/stream_item.h"
#include "core/utils/clock.h"
#include "core/values/catalog_profile_preferences.h"
#include "features/player/player_seams.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;
class XtreamService;

// How long a fill waits for the first picture, and how often it looks.
inline constexpr Millis kSourceOptionsStartDeadline {8000};
inline constexpr Millis kSourceOptionsStartPoll {250};
// Movies rank later, so the ranking does not compete with the start of playback.
inline constexpr Millis kMovieSourceOptionsDelay {1500};

// The trimmed text, or none when it is empty or "null" in any case.
std::optional<QString> _cleanExt(const std::optional<QString> &text);
// "Multi", "VO", the sorted audio languages and "Sub " + the subtitle languages, upper case.
QString _sourceLanguageLabel(const CatalogVariantSignals &signalSet);

PlaybackSourceOption _livePlaybackOption(const QString &ext, const XtreamService &service, const StreamItem &channel);
PlaybackSourceOption _moviePlaybackOption(const QString &ext, const Movie &movie, const XtreamService &service);

// The stream ids of every movie compatible with `streamId`, best first; runs on a catalog job.
struct MovieVariantRankingInput {
    std::shared_ptr<const QList<Movie>> movies;
    CatalogProfilePreferences preferences;
    std::int64_t streamId = 0;
};
QList<std::int64_t> _movieVariantStreamIdsInBackground(const MovieVariantRankingInput &input);

class PlayerSourceOptions final : public PlayerSourceOptionsSource {
    Q_OBJECT

public:
    // `clock` paces the waits for the first picture.
    explicit PlayerSourceOptions(Scope &scope, Clock &clock = Clock::system(), QObject *parent = nullptr);

    QList<PlaybackSourceOption> liveSourceOptions(qint64 streamId, const QString &ext, const QString &title) override;
    QCoro::Task<> populateLiveSourceOptions(PlayerNotifier &player, qint64 streamId) override;
    QCoro::Task<> populateMovieSourceOptions(PlayerNotifier &player, QString ext, qint64 streamId) override;
    QCoro::Task<> populateSeriesSourceOptions(PlayerNotifier &player, qint64 seriesId) override;

    // The ranked lists; empty on any error.
    QCoro::Task<QList<PlaybackSourceOption>> _liveSourceOptions(QString ext, qint64 streamId);
    QCoro::Task<QList<PlaybackSourceOption>> _movieSourceOptions(QString ext, qint64 streamId);
    // None when there is no movie variant index.
    QCoro::Task<std::optional<QList<PlaybackSourceOption>>> _movieSourceOptionsFromIndex(
        CatalogProfilePreferences preferences, QString ext, qint64 streamId);

private:
    const CatalogProfilePreferences &preferences() const;
    std::shared_ptr<const XtreamService> service() const;
    QList<PlaybackSourceOption> rankedLive(
        const QList<StreamItem> &channels, const QString &ext, qint64 streamId, const XtreamService &service) const;
    // Waits until the engine shows a picture or plays, at most 8 s, while the state still shows
    // the title (`sameTitle`).
    QCoro::Task<> waitForPlaybackStarted(PlayerNotifier &player, std::function<bool()> sameTitle);

    Scope &m_scope;
    Clock &m_clock;
};

} // namespace orvanel
