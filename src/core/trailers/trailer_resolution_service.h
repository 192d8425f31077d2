#pragma once

// One YouTube trailer per title: TMDB's videos of the title when one is a suitable trailer,
// else the video-site search under the TMDB title and year (or the catalog's). Answers are
// kept per `TrailerResolutionKey` for the application's life; nothing here ever fails.

#include "core/trailers/youtube_search_service.h"
#include "core/utils/provider.h"

#include <QHash>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;
class TmdbService;

enum class TrailerMediaType { movie, series };

class TrailerResolutionKey {
public:
    TrailerMediaType mediaType = TrailerMediaType::movie;
    std::optional<std::int64_t> tmdbId; // only 1 or more counts as known
    QString language;
    QString title;
    std::optional<QString> yearText;

    bool hasKnownTmdbId() const { return tmdbId && *tmdbId >= 1; }
    QString _titleKey() const;
    QString _yearKey() const;
    QString _languageKey() const;

    // With a known id: the type, the id and the language; else the type, the normalised title,
    // the year and the language.
    bool operator==(const TrailerResolutionKey &other) const;
    // A text equal for equal keys (the family's key in its scope).
    QString identity() const;
};

size_t qHash(const TrailerResolutionKey &key, size_t seed = 0);

struct ResolvedYoutubeTrailer {
    QString key;

    bool hasValidKey() const { return isValidYoutubeVideoId(key); }
    // The watch page on the configured video-site host.
    QUrl youtubeUri() const;
    bool operator==(const ResolvedYoutubeTrailer &) const = default;
};

class TrailerResolverService {
public:
    TrailerResolverService(std::shared_ptr<const TmdbService> tmdb, const YoutubeSearchService *youtube)
        : m_tmdb(std::move(tmdb)), m_youtube(youtube)
    {
    }

    QCoro::Task<std::optional<ResolvedYoutubeTrailer>> resolve(QString title, std::optional<QString> yearText,
        std::optional<std::int64_t> tmdbId, TrailerMediaType mediaType) const;

    struct _TrailerMetadata {
        QString title;
        std::optional<QString> year;
    };
    QCoro::Task<std::optional<_TrailerMetadata>> _loadMetadata(TrailerMediaType mediaType, std::int64_t tmdbId) const;
    static std::optional<_TrailerMetadata> _metadataFromFallback(
        const QString &title, const std::optional<QString> &yearText);

private:
    std::shared_ptr<const TmdbService> m_tmdb;
    const YoutubeSearchService *m_youtube;
};

// Rebuilt with the TMDB service; `changed` after each rebuild.
class TrailerResolverServiceHolder : public QObject {
    Q_OBJECT

public:
    explicit TrailerResolverServiceHolder(Scope &scope, QObject *parent = nullptr);
    std::shared_ptr<const TrailerResolverService> service() const { return m_service; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    Scope *m_scope;
    std::shared_ptr<const TrailerResolverService> m_service;
};

using TrailerResolutionProvider = ComputedProvider<std::optional<ResolvedYoutubeTrailer>>;

TrailerResolverServiceHolder *trailerResolverServiceProvider(Scope &scope);
// Kept for the scope's life (the application scope); equal keys share one provider.
TrailerResolutionProvider *youtubeTrailerResolutionProvider(Scope &scope, const TrailerResolutionKey &key);

} // namespace orvanel
