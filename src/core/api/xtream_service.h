#pragma once

// The provider API of the active Xtream credential: every request is signed with the
// credential's user name and password, answers become catalog records, and the stream URLs
// the player opens are built here. Large answers are decoded off the UI thread: category
// lists of 700 entries or more in a one-shot job, stream lists of 51,200 characters or more
// through the catalog gate; smaller lists are decoded on the UI thread with a turn of the
// event loop after every 450 entries.

#include "core/api/xtream_account_info.h"
#include "core/api/xtream_client.h"
#include "core/models/catalog_records.h"
#include "core/models/credential.h"

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogIsolateGate;
class Scope;

inline constexpr qsizetype kXtreamCategoryBackgroundCount = 700;
inline constexpr qsizetype kXtreamDecodeSlice = 450;

// The decoders a gated job runs on a stream-list answer (UTF-8 JSON text): the object elements
// of a list become records, anything but a list gives none; invalid JSON throws
// XtreamFormatError. The text is consumed. A large list is cut into pieces of at least
// `minPieceBytes`, decoded on up to `threads` threads of the job's own pool (the gate's slot
// bounds how many such jobs run); the result depends on neither.
int xtreamDecodeThreads();
inline constexpr qsizetype kXtreamMinPieceBytes = 1 << 20;
QList<StreamItem> decodeXtreamStreamItems(
    QByteArray text, int threads = xtreamDecodeThreads(), qsizetype minPieceBytes = kXtreamMinPieceBytes);
QList<Movie> decodeXtreamMovies(
    QByteArray text, int threads = xtreamDecodeThreads(), qsizetype minPieceBytes = kXtreamMinPieceBytes);
QList<Series> decodeXtreamSeries(
    QByteArray text, int threads = xtreamDecodeThreads(), qsizetype minPieceBytes = kXtreamMinPieceBytes);

// Immutable: a new service is made whenever the active credential or its client changes.
// Each call keeps the client alive until it ends.
class XtreamService {
public:
    // `gate` bounds the decoding of large stream lists (the process-wide gate unless given).
    XtreamService(std::shared_ptr<XtreamClient> client, Credential credential, CatalogIsolateGate *gate = nullptr);

    const std::shared_ptr<XtreamClient> &client() const { return m_client; }
    const Credential &credential() const { return m_credential; }

    // The answer object, or an empty object when the answer is not one.
    QCoro::Task<std::shared_ptr<const json::Document>> authenticate() const;
    QCoro::Task<XtreamAccountInfo> getAccountInfo() const;

    QCoro::Task<QList<Category>> getLiveCategories() const;
    QCoro::Task<QList<Category>> getVodCategories() const;
    QCoro::Task<QList<Category>> getSeriesCategories() const;

    QCoro::Task<QList<StreamItem>> getLiveStreams(QString categoryId) const;
    QCoro::Task<QList<Movie>> getVodStreams(QString categoryId) const;
    QCoro::Task<QList<Series>> getSeries(QString categoryId) const;

    QCoro::Task<SeriesInfo> getSeriesInfo(std::int64_t seriesId) const;
    // None only when neither the answer nor its "info" is an object.
    QCoro::Task<std::optional<MovieInfo>> getVodInfo(std::int64_t movieId) const;
    // Listings with a non-blank title, in the panel's order.
    QCoro::Task<QList<ShortEpgListing>> getShortEpg(std::int64_t streamId) const;

    QString liveStreamUrl(std::int64_t streamId, QStringView ext = u"ts") const;
    QString movieStreamUrl(std::int64_t streamId, QStringView extension) const;
    QString seriesStreamUrl(std::int64_t episodeId, QStringView extension) const;

private:
    XtreamQuery _authParams(std::initializer_list<QPair<QString, QString>> more = {}) const;
    CatalogIsolateGate &gate() const;

    std::shared_ptr<XtreamClient> m_client;
    Credential m_credential;
    CatalogIsolateGate *m_gate;
};

// The service of the active credential and its client; none when either is none. It also
// exists for an M3U credential: callers test isM3u first.
class XtreamServiceNotifier : public QObject {
    Q_OBJECT

public:
    explicit XtreamServiceNotifier(Scope &scope, QObject *parent = nullptr);
    const std::shared_ptr<const XtreamService> &service() const { return m_service; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    Scope &m_scope;
    std::shared_ptr<const XtreamService> m_service;
};

XtreamServiceNotifier *xtreamServiceProvider(Scope &scope);

} // namespace orvanel
