#pragma once

// What the TMDB tests share: a service pointed at a loopback server, and a recorder of the
// failure alerts that counts reports the way the 10-minute table would.

#include "core/api/tmdb/tmdb_config.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/observability/external_api_alert.h"
#include "test_http_server.h"

#include <QStringList>

#include <memory>

namespace orvanel::testing {

struct AlertRecorder {
    FakeClock clock;
    ExternalApiAlerts table {clock};
    QStringList alerts; // "<status> <path>"
    int reports = 0;

    TmdbService::FailureAlert hook()
    {
        return [this](const QString &path, int status) {
            alerts.append(QStringLiteral("%1 %2").arg(status).arg(path));
            if (table.claim(ExternalApi::tmdb, QStringLiteral("tmdb_http_") + QString::number(status)))
                ++reports;
        };
    }
};

// Points the client at `origin` for the rest of the test.
inline void useTmdbOrigin(const QUrl &origin)
{
    setTmdbOrigins(origin.toString(), origin.toString());
}

inline std::shared_ptr<TmdbService> makeTmdb(HttpClient &client, const QString &key, AlertRecorder *alerts = nullptr,
    TmdbService::KeyRejected onRejected = {}, const QString &language = QStringLiteral("en-US"))
{
    return std::make_shared<TmdbService>(
        &client, key, language, std::move(onRejected), alerts ? alerts->hook() : TmdbService::FailureAlert {});
}

// The body of a search answer holding these objects.
inline QByteArray resultsBody(const QList<QByteArray> &objects)
{
    QByteArray body = "{\"page\":1,\"results\":[";
    for (qsizetype i = 0; i < objects.size(); ++i)
        body += (i ? "," : "") + objects[i];
    return body + "]}";
}

inline QByteArray movieJson(
    qint64 id, const QString &title, const QString &date, double vote = 0.0, const QString &original = QString())
{
    json::Writer w;
    w.startObject().key("id").value(static_cast<std::int64_t>(id)).key("title").value(title);
    if (!original.isEmpty())
        w.key("original_title").value(original);
    w.key("release_date").value(date).key("vote_average").value(vote).endObject();
    return w.data();
}

} // namespace orvanel::testing
