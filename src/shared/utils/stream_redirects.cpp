#include "shared/utils/stream_redirects.h"

#include "core/utils/async.h"
#include "core/utils/http_client.h"
#include "shared/utils/safe_url_launch.h"

#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>

namespace orvanel {
namespace {

struct RedirectHead {
    QByteArray location;
};

} // namespace

QCoro::Task<QString> resolveStreamRedirects(QString url, Clock &clock, StreamRedirectTimeouts timeouts)
{
    if (url.isEmpty())
        co_return url;
    const QUrl requested = QUrl::fromEncoded(url.toUtf8());
    if (!isWebAddress(requested))
        co_return url;

    // A connection of its own, closed on every path when these go out of scope.
    auto nam = std::make_unique<QNetworkAccessManager>();
    auto client = std::make_unique<HttpClient>(nullptr, nam.get(), clock);
    auto head = std::make_shared<RedirectHead>();
    auto drainTimer = std::make_shared<ClockTimer>(clock);
    CancelToken drainCancel;

    HttpRequestOptions options;
    options.url = requested;
    options.redirects = RedirectPolicy::None;
    options.connectTimeout = timeouts.connect;
    options.receiveTimeoutCoversHead = true;
    options.receiveTimeout = timeouts.head;
    options.throwOnErrorStatus = false;
    options.cancel = drainCancel;
    const Millis drain = timeouts.drain;
    options.onHead = [head, drainTimer, drainCancel, drain](const HttpResponse &response) {
        const QByteArray location = response.header("location").trimmed();
        if (response.status < 300 || response.status > 399 || location.isEmpty())
            return false; // the stream itself: its body is never read
        head->location = location;
        drainTimer->start(drain, [drainCancel]() mutable { drainCancel.cancel(); });
        return true;
    };
    options.onChunk = [](QByteArrayView) {}; // a redirect's body is read and discarded

    QString result = url;
    try {
        auto task = client->send(std::move(options));
        co_await std::move(task);
    } catch (...) {
        // Time-outs and refused connections leave the address as it was. A redirect's body
        // cut short (slow, or failing) still leaves the Location its head gave.
    }
    if (!head->location.isEmpty()) {
        const QUrl target = requested.resolved(QUrl::fromEncoded(head->location));
        // Only web addresses reach the outside program; anything else keeps the original.
        if (isWebAddress(target))
            result = QString::fromUtf8(target.toEncoded());
    }
    drainTimer->stop();
    client.reset();
    nam.reset();
    co_return result;
}

} // namespace orvanel
